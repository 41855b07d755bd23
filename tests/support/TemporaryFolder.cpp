/*
 * Makes a uniquely named folder with mkdtemp and deletes the whole tree with the object.
 */
#include "TemporaryFolder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>


TemporaryFolder::TemporaryFolder(const char* purpose)
{
	// In $TMPDIR when it names a folder, as temporary files go.
	const char* folder = getenv("TMPDIR");
	// A TMPDIR that is empty or relative is passed over for /tmp.
	std::string pattern = std::string(folder != nullptr && folder[0] == '/'
								  ? folder
								  : "/tmp")
		+ "/tracklore-" + purpose + "-XXXXXX";
	// mkdtemp writes the chosen name over the six X's, so it needs a writable buffer.
	if (mkdtemp(&pattern[0]) == nullptr) {
		fprintf(stderr, "cannot make a temporary folder %s: %s\n",
			pattern.c_str(), strerror(errno));
		abort();
	}
	fPath = pattern;
}


TemporaryFolder::~TemporaryFolder()
{
	std::error_code ignored;
	std::filesystem::remove_all(fPath, ignored);
}


std::string
TemporaryFolder::Path(const std::string& relative) const
{
	return fPath + "/" + relative;
}
