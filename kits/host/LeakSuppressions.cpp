// Leaks inside the host's own libraries that the kits cannot free: the
// font configuration parser keeps allocations that nothing points to.
// Known to the leak checker of sanitizer builds, so that they do not hide
// the kits' own.

#if defined(__SANITIZE_ADDRESS__)
#define KIT_LEAK_CHECKING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_LEAK_CHECKING 1
#endif
#endif

#ifdef KIT_LEAK_CHECKING
extern "C" __attribute__((visibility("default"), used)) const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}
#endif
