#ifndef MEM_FILE_H
#define MEM_FILE_H

#include <String.h>

// Walks a private copy of a block of text line by line. Lines end in LF or
// in CR and the byte after it; text after the last line end is not a line.
class MemFile {
public:
	MemFile(const char* text, int length);
	~MemFile();

	void ReadLine(BString& line);
	bool Eof();
	void Rewind();

private:
	MemFile(const MemFile&) = delete;
	MemFile& operator=(const MemFile&) = delete;

	char* m_text;
	int32 m_length;
	int32 m_position;
	// Where the text ends: the first NUL of the copy, or its end.
	int32 m_textEnd;
};

#endif
