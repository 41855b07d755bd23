// The settings window: from 'mSET' to its first frame on the display, and
// from a key typed into the host field to the changed pixels on the
// display. Offscreen by default; TL_BENCH_DISPLAY=x11 with DISPLAY set
// measures on that X server.

#include <chrono>
#include <string>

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
#include "WindowBenchMain.h"

namespace {

// Waits until the looper has handled everything posted before.
void
settle(BLooper* looper)
{
	BMessage reply;
	// The looper runs and answers.
	(void)BMessenger(looper).SendMessage('ping', &reply);
}


ConfigWindow*
settings_window(CDDBLooper* looper)
{
	if (!looper->Lock())
		return NULL;
	ConfigWindow* window = looper->SettingsWindow();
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
		// The looper runs and takes the message; a window that has gone has
		// nothing to flush.
		(void)looper->PostMessage(kShowSettings);
		settle(looper);
		ConfigWindow* window = settings_window(looper);
		if (window == NULL) {
			state.SkipWithError("no settings window");
			break;
		}
		(void)BPrivate::WindowPrivate::Flush(window);

		state.PauseTiming();
		(void)looper->PostMessage(kCloseSettings);
		settle(looper);
		state.ResumeTiming();
	}
	if (looper->Lock())
		looper->Quit();
	Settings::Save();
}


// Types into the host field holding `length` bytes, the caret at the end.
void
type_into_host_field(benchmark::State& state, size_t length)
{
	TestEnvironment environment;
	Settings::Initialize(kSettingsFolder, kSettingsFile);
	CDDBLooper* looper = new CDDBLooper();
	// The looper runs and takes the message; a window that has gone has nothing
	// to flush.
	(void)looper->PostMessage(kShowSettings);
	settle(looper);
	ConfigWindow* window = settings_window(looper);
	if (window == NULL) {
		state.SkipWithError("no settings window");
		return;
	}
	std::string text;
	while (text.size() < length)
		text += "cddb.server.of.a.rather.long.domain.example.org";
	text.resize(length);
	window->Lock();
	BTextView* field = dynamic_cast<BTextControl*>(window->FindView("CDDBHost"))
						   ->TextView();
	field->MakeFocus(true);
	field->SetText(text.c_str());
	field->Select(field->TextLength(), field->TextLength());
	field->ScrollToSelection();
	window->Unlock();
	(void)BPrivate::WindowPrivate::Flush(window);

	int64 typed = 0;
	for (auto _ : state) {
		// A letter, then Backspace: the field keeps its length.
		BMessage key(B_KEY_DOWN);
		// A message of the benchmark's own takes every field; the window and
		// looper run.
		(void)key.AddInt32("modifiers", 0);
		(void)key.AddString("bytes", typed % 2 == 0 ? "x" : "\x08");
		(void)window->PostMessage(&key);
		(void)BPrivate::WindowPrivate::Flush(window);
		typed++;
	}
	state.SetItemsProcessed(typed);
	(void)looper->PostMessage(kCloseSettings);
	settle(looper);
	if (looper->Lock())
		looper->Quit();
	Settings::Save();
}


void
BM_KeystrokeInHostField(benchmark::State& state)
{
	type_into_host_field(state, 48);
}


// What a megabyte pasted into the field costs each key after it.
void
BM_KeystrokeAfterAMegabyte(benchmark::State& state)
{
	type_into_host_field(state, 1024 * 1024);
}

} // namespace

BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInHostField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeAfterAMegabyte)
	->Unit(benchmark::kMillisecond)
	->Iterations(20);

int
main(int argc, char** argv)
{
	return run_window_benchmarks(argc, argv);
}
