#ifndef TEMPORARY_FOLDER_H
#define TEMPORARY_FOLDER_H

#include <string>

// A fresh folder in $TMPDIR, else /tmp (tracklore-<purpose>-XXXXXX),
// removed with all it holds when the object goes. A folder that cannot be
// made ends the process with a message: nothing a test does could go right
// without it.
class TemporaryFolder {
public:
	explicit TemporaryFolder(const char* purpose = "test");
	~TemporaryFolder();

	TemporaryFolder(const TemporaryFolder&) = delete;
	TemporaryFolder& operator=(const TemporaryFolder&) = delete;

	const std::string& Path() const { return fPath; }
	// A path below the folder.
	std::string Path(const std::string& relative) const;

private:
	std::string fPath;
};

#endif
