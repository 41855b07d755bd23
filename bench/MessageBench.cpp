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
	// A message of the test's own takes every field.
	(void)message.AddBool(kEnabledKey, true);
	(void)message.AddString(kCddbHostKey, "cddb.example.org");
	(void)message.AddBool(kUseFirewallKey, true);
	(void)message.AddInt32(kFirewallTypeKey, kSocksFirewall);
	(void)message.AddString(kFirewallHostKey, "proxy.example.org");
	(void)message.AddInt16(kFirewallPortKey, 1080);
	(void)message.AddBool(kUseFirewallAuthKey, true);
	(void)message.AddString(kFirewallUserKey, "someone");
	(void)message.AddString(kFirewallPasswordKey, "secret");
	(void)message.AddString(kFileNameFormatKey, "%n - %a - %t");
	(void)message.AddRect(kConsoleFrameKey, BRect(300, 300, 600, 600));
	(void)message.AddRect(kConfigFrameKey, BRect(100, 100, 600, 450));
	return message;
}


void
BM_FlattenSettings(benchmark::State& state)
{
	BMessage message = settings_message();
	for (auto _ : state) {
		BMallocIO io;
		// The message is whole; only the time counts.
		(void)message.Flatten(&io);
		benchmark::DoNotOptimize(io.Buffer());
	}
}
BENCHMARK(BM_FlattenSettings);


void
BM_UnflattenSettings(benchmark::State& state)
{
	BMessage source = settings_message();
	std::string flat(source.FlattenedSize(), '\0');
	// The message is whole; only the time counts.
	(void)source.Flatten(&flat[0], flat.size());
	for (auto _ : state) {
		BMemoryIO io(flat.data(), flat.size());
		BMessage message;
		// The message is whole; only the time counts.
		(void)message.Unflatten(&io);
		benchmark::DoNotOptimize(message.IsEmpty());
	}
}
BENCHMARK(BM_UnflattenSettings);

} // namespace

BENCHMARK_MAIN();
