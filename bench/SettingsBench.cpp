// What the settings store costs the item: the look at the file before each
// lookup, as it was read and after another process replaced it, and a run
// of tlsettings's kind (load, one changed key, save under the lock).

#include <benchmark/benchmark.h>

#include <string>

#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"
#include "TestEnvironment.h"

namespace {

void
fill(Settings* settings)
{
	settings->SetBool(kEnabledKey, true);
	settings->SetString(kCddbHostKey, "cddb.example.org");
	settings->SetBool(kUseFirewallKey, true);
	settings->SetInt32(kFirewallTypeKey, kSocksFirewall);
	settings->SetString(kFirewallHostKey, "proxy.example.org");
	settings->SetInt16(kFirewallPortKey, 1080);
	settings->SetString(kFileNameFormatKey, "%n - %a - %t");
	settings->SetRect(kConsoleFrameKey, BRect(300, 300, 600, 600));
}


// A store loaded from a saved file of the usual size.
Settings*
loaded()
{
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	fill(Settings::get_settings());
	Settings::Save();
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	return Settings::get_settings();
}


void
BM_UpdateUnchangedFile(benchmark::State& state)
{
	TestEnvironment environment;
	Settings* settings = loaded();
	for (auto _ : state) {
		Settings::Update();
		benchmark::DoNotOptimize(settings);
	}
	Settings::Save();
}
BENCHMARK(BM_UpdateUnchangedFile);


void
BM_UpdateReplacedFile(benchmark::State& state)
{
	TestEnvironment environment;
	Settings* settings = loaded();
	BMessage content(*settings);
	SettingsFile file(kSettingsFolder, kSettingsFile);
	int32 port = 1;
	for (auto _ : state) {
		state.PauseTiming();
		// The field is there; only the time counts.
		(void)content.ReplaceInt16(kFirewallPortKey, (int16)port++);
		// The file's folder is there: only the time counts.
		(void)file.Write(content);
		state.ResumeTiming();
		Settings::Update();
	}
	Settings::Save();
}
BENCHMARK(BM_UpdateReplacedFile);


void
BM_LoadSetOneKeySave(benchmark::State& state)
{
	TestEnvironment environment;
	(void)loaded();
	Settings::Save();
	int32 value = 0;
	for (auto _ : state) {
		Settings::Initialize(kSettingsFolder, kSettingsFile);
		Settings::get_settings()->SetInt32("count", ++value);
		Settings::Save();
	}
}
BENCHMARK(BM_LoadSetOneKeySave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
