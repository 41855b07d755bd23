// FUSE's library keeps a record for every folder and file that a client
// still has open when the file system is unmounted, and never frees it:
// the close that would free it cannot come any more. Known to the leak
// checker of sanitizer builds, so that those records do not hide the
// daemon's own leaks.

#if defined(__SANITIZE_ADDRESS__)
#define CDFS_LEAK_CHECKING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CDFS_LEAK_CHECKING 1
#endif
#endif

#ifdef CDFS_LEAK_CHECKING
extern "C" __attribute__((visibility("default"), used)) const char*
__lsan_default_suppressions()
{
	// The kits' own entry (this one takes its place in the tool).
	return "leak:libfuse3.so\nleak:libfontconfig.so\n";
}
#endif
