#include <benchmark/benchmark.h>

#include <string.h>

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
	// A message of the benchmark's own takes every field.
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
		(void)message.Unflatten(&io);
		benchmark::DoNotOptimize(message.IsEmpty());
	}
}
BENCHMARK(BM_UnflattenSettings);


// The floor for unflattening: a reader that only walks the same bytes and
// notes where every field and item lies, keeping nothing of its own.
void
BM_WalkFlattenedSettings(benchmark::State& state)
{
	BMessage source = settings_message();
	std::string flat(source.FlattenedSize(), '\0');
	// The message is whole; only the time counts.
	(void)source.Flatten(&flat[0], flat.size());
	struct Item {
		const char* name;
		uint32 type;
		const char* data;
		uint32 size;
	};
	for (auto _ : state) {
		Item items[32];
		int count = 0;
		const char* p = flat.data() + 17;
		while ((*p & 0x01) != 0 && count < 32) {
			uint8 flags = *p++;
			bool mini = (flags & 0x02) != 0;
			uint32 type;
			memcpy(&type, p, 4);
			p += 4;
			uint32 dataSize = 0;
			if ((flags & 0x08) == 0)
				p += mini ? 1 : 4;
			if (mini)
				dataSize = (uint8)*p++;
			else {
				memcpy(&dataSize, p, 4);
				p += 4;
			}
			uint8 nameLength = *p++;
			const char* name = p;
			p += nameLength;
			// Every field here holds one item.
			if ((flags & 0x04) != 0)
				items[count++] = Item{name, type, p, dataSize};
			else {
				uint32 size;
				memcpy(&size, p, 4);
				items[count++] = Item{name, type, p + 4, size};
			}
			p += dataSize;
		}
		benchmark::DoNotOptimize(items);
		benchmark::DoNotOptimize(count);
	}
}
BENCHMARK(BM_WalkFlattenedSettings);

} // namespace

BENCHMARK_MAIN();
