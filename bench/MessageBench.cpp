#include <benchmark/benchmark.h>

#include <string>

#include <DataIO.h>
#include <Message.h>

namespace {

// About what the settings file holds.
BMessage
settings_message()
{
	BMessage message;
	message.AddBool("enabled", true);
	message.AddString("cddb_host", "cddb.example.org");
	message.AddBool("use_firewall", true);
	message.AddInt32("firewall_type", 1);
	message.AddString("firewall_host", "proxy.example.org");
	message.AddInt16("firewall_port", 1080);
	message.AddBool("use_firewall_authentication", true);
	message.AddString("firewall_user", "someone");
	message.AddString("firewall_pass", "secret");
	message.AddString("filename_format", "%n - %a - %t");
	message.AddRect("console_window", BRect(300, 300, 600, 600));
	message.AddRect("config_window", BRect(100, 100, 600, 450));
	return message;
}


void
BM_FlattenSettings(benchmark::State& state)
{
	BMessage message = settings_message();
	for (auto _ : state) {
		BMallocIO io;
		message.Flatten(&io);
		benchmark::DoNotOptimize(io.Buffer());
	}
}
BENCHMARK(BM_FlattenSettings);


void
BM_UnflattenSettings(benchmark::State& state)
{
	BMessage source = settings_message();
	std::string flat(source.FlattenedSize(), '\0');
	source.Flatten(&flat[0], flat.size());
	for (auto _ : state) {
		BMemoryIO io(flat.data(), flat.size());
		BMessage message;
		message.Unflatten(&io);
		benchmark::DoNotOptimize(message.IsEmpty());
	}
}
BENCHMARK(BM_UnflattenSettings);

}	// namespace

BENCHMARK_MAIN();
