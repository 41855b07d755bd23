// A shared object that nothing links: tests load and unload it to keep the
// dynamic loader busy beside the code they check.

extern "C" int
probe_module_answer()
{
	return 42;
}
