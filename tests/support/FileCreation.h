#ifndef FILE_CREATION_H
#define FILE_CREATION_H

#include <string>
#include <vector>

// Records the names of the files (not folders) that come into being in a
// folder while the object watches it, whoever makes them.
class CreatedFiles {
public:
	explicit CreatedFiles(const std::string& folder);
	~CreatedFiles();

	CreatedFiles(const CreatedFiles&) = delete;
	CreatedFiles& operator=(const CreatedFiles&) = delete;

	bool Watching() const { return fWatch >= 0; }
	// The files made since the watch began, in the order they were made.
	std::vector<std::string> Names();

private:
	int fDescriptor = -1;
	int fWatch = -1;
	std::vector<std::string> fNames;
};

// The process's file-creation mask, set for the life of the object.
class CreationMask {
public:
	explicit CreationMask(unsigned mask);
	~CreationMask();

	CreationMask(const CreationMask&) = delete;
	CreationMask& operator=(const CreationMask&) = delete;

private:
	unsigned fOld;
};

#endif
