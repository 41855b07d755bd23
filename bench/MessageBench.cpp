#include <benchmark/benchmark.h>

#include <string>

#include <DataIO.h>
#include <Message.h>

#include "SettingsKeys.h"

namespace {

// About what the settings file holds.
BMessage
settings_message()
{
	BMessage message;
	message.AddBool(kEnabledKey, true);
	message.AddString(kCddbHostKey, "cddb.example.org");
	message.AddBool(kUseFirewallKey, true);
	message.AddInt32(kFirewallTypeKey, kSocksFirewall);
	message.AddString(kFirewallHostKey, "proxy.example.org");
	message.AddInt16(kFirewallPortKey, 1080);
	message.AddBool(kUseFirewallAuthKey, true);
	message.AddString(kFirewallUserKey, "someone");
	message.AddString(kFirewallPasswordKey, "secret");
	message.AddString(kFileNameFormatKey, "%n - %a - %t");
	message.AddRect(kConsoleFrameKey, BRect(300, 300, 600, 600));
	message.AddRect(kConfigFrameKey, BRect(100, 100, 600, 450));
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
