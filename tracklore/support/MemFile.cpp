#include "MemFile.h"

#include <stdlib.h>
#include <string.h>


MemFile::MemFile(const char* text, int length) :
	m_text(NULL),
	m_length(length > 0 ? length : 0),
	m_position(0),
	m_textEnd(0)
{
	if (m_length > 0) {
		m_text = (char*)malloc(m_length);
		if (m_text == NULL) {
			// Without memory the reader behaves as one over no bytes.
			m_length = 0;
		} else {
			memcpy(m_text, text, m_length);
			const char* nul = (const char*)memchr(m_text, '\0', m_length);
			m_textEnd = nul != NULL ? (int32)(nul - m_text) : m_length;
		}
	}
}


MemFile::~MemFile()
{
	free(m_text);
}


void
MemFile::ReadLine(BString& line)
{
	for (int32 i = m_position; i < m_textEnd; i++) {
		char c = m_text[i];
		if (c == '\r' || c == '\n') {
			line.SetTo(m_text + m_position, i - m_position);
			// SetTo stops at a NUL; the text has none before m_textEnd.
			m_position = c == '\r' ? i + 2 : i + 1;
			return;
		}
	}
	line.SetTo("");
	m_position = m_length;
}


bool
MemFile::Eof()
{
	return m_position >= m_length - 1;
}


void
MemFile::Rewind()
{
	m_position = 0;
}
