// The settings window: from 'mSET' to its first frame on the display, and
// from a key typed into the host field to the changed pixels on the
// display. Offscreen by default; TL_BENCH_DISPLAY=x11 with DISPLAY set
// measures on that X server.

#include <stdlib.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include <Message.h>
#include <Messenger.h>
#include <TextControl.h>
#include <TextView.h>

#include "CDDBLooper.h"
#include "ConfigWindow.h"
#include "MessageCodes.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"
#include "interface/WindowPrivate.h"

namespace {

// Waits until the looper has handled everything posted before.
void
settle(BLooper* looper)
{
	BMessage reply;
	BMessenger(looper).SendMessage('ping', &reply);
}


ConfigWindow*
settings_window(CDDBLooper* looper)
{
	if (!looper->Lock())
		return NULL;
	ConfigWindow* window = settings_window(looper);
	looper->Unlock();
	return window;
}


void
BM_OpenSettingsWindow(benchmark::State& state)
{
	TestEnvironment environment;
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	CDDBLooper* looper = new CDDBLooper();
	for (auto _ : state) {
		looper->PostMessage(kShowSettings);
		settle(looper);
		ConfigWindow* window = settings_window(looper);
		if (window == NULL) {
			state.SkipWithError("no settings window");
			break;
		}
		BPrivate::WindowPrivate::Flush(window);

		state.PauseTiming();
		looper->PostMessage(kCloseSettings);
		settle(looper);
		state.ResumeTiming();
	}
	if (looper->Lock())
		looper->Quit();
	Settings::Save();
}


void
BM_KeystrokeInHostField(benchmark::State& state)
{
	TestEnvironment environment;
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	CDDBLooper* looper = new CDDBLooper();
	looper->PostMessage(kShowSettings);
	settle(looper);
	ConfigWindow* window = settings_window(looper);
	if (window == NULL) {
		state.SkipWithError("no settings window");
		return;
	}
	window->Lock();
	BTextView* field = dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))
		->TextView();
	field->MakeFocus(true);
	// A long host name: the caret sits at its end.
	field->SetText("cddb.server.of.a.rather.long.domain.example.org");
	field->Select(field->TextLength(), field->TextLength());
	window->Unlock();
	BPrivate::WindowPrivate::Flush(window);

	int64 typed = 0;
	for (auto _ : state) {
		// A letter, then Backspace: the field keeps its length.
		BMessage key(B_KEY_DOWN);
		key.AddInt32("modifiers", 0);
		key.AddString("bytes", typed % 2 == 0 ? "x" : "\x08");
		window->PostMessage(&key);
		BPrivate::WindowPrivate::Flush(window);
		typed++;
	}
	state.SetItemsProcessed(typed);
	looper->PostMessage(kCloseSettings);
	settle(looper);
	if (looper->Lock())
		looper->Quit();
	Settings::Save();
}

}	// namespace

BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInHostField)->Unit(benchmark::kMicrosecond);

int
main(int argc, char** argv)
{
	setenv("TL_DISPLAY", getenv("TL_BENCH_DISPLAY") != NULL
		? getenv("TL_BENCH_DISPLAY") : "offscreen", 1);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
