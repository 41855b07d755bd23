// Reads any "cddb read" answer as a disc record, then its titles back as a
// record file and into the names of a volume and its tracks: the titles are
// UTF-8, no byte after a full reply buffer is read, and no name is longer
// than a file system takes or holds a '/' that the titles brought in.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "CDDBLooper.h"
#include "DiscRecord.h"
#include "MemFile.h"
#include "TrackNames.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// A full reply buffer is read without its terminator: give exactly its
	// 4096 text bytes so that a read past them is caught.
	size_t length = size < (size_t)kReplySize ? size : (size_t)kReplySize;
	char* reply = new char[length < (size_t)kReplySize ? length + 1 : length];
	memcpy(reply, data, length);
	if (length < (size_t)kReplySize)
		reply[length] = '\0';

	DiscRecord record(reply);
	delete[] reply;
	for (int32 i = 0; i < record.CountTitles(); i++) {
		const BString& title = record.TitleAt(i);
		if (!is_valid_utf8(title.String(), title.Length()))
			abort();
	}

	BString text = record.Text();
	MemFile file(text.String(), text.Length());
	BString discTitle;
	file.ReadLine(discTitle);
	BString artist;
	BString album;
	split_disc_title(discTitle.String(), artist, album);
	BString volume = volume_name(discTitle.String());
	if (volume.Length() > kMaxNameLength || volume.FindFirst('/') >= 0)
		abort();
	for (int32 number = 1; !file.Eof(); number++) {
		BString line;
		file.ReadLine(line);
		BString name = track_file_name("%n - %a - %b - %t", line.String(),
			artist, album, number);
		if (name.Length() > kMaxNameLength || name.FindFirst('/') >= 0)
			abort();
	}
	return 0;
}
