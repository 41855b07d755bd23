// Feeds arbitrary bytes to both forms of BMessage::Unflatten and walks
// whatever they accept.

#include <stdint.h>
#include <string.h>

#include <vector>

#include <DataIO.h>
#include <Message.h>

namespace {

void
exercise(const BMessage& message)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0;
		 message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			// Fields of other types are refused, which is what is walked here.
			(void)message.FindData(name, type, j, &data, &size);
			const char* string;
			(void)message.FindString(name, j, &string);
			BRect rect;
			(void)message.FindRect(name, j, &rect);
			BMessage nested;
			(void)message.FindMessage(name, j, &nested);
		}
	}

	// What was accepted flattens again and reads back the same.
	std::vector<char> flat(message.FlattenedSize());
	if (message.Flatten(flat.data(), flat.size()) != B_OK)
		__builtin_trap();
	BMessage again;
	if (again.Unflatten(flat.data()) != B_OK
		|| again.FlattenedSize() != (ssize_t)flat.size())
		__builtin_trap();
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	{
		BMemoryIO io(data, size);
		BMessage message;
		if (message.Unflatten(&io) == B_OK)
			exercise(message);
	}

	// The buffer form trusts the size the header records, as its callers
	// promise: feed it only inputs that hold that many bytes, in a buffer of
	// exactly the input's size so that any read beyond it is caught.
	if (size >= 12) {
		uint32 magic, recorded;
		memcpy(&magic, data, 4);
		memcpy(&recorded, data + 8, 4);
		if (magic == 0x31424f46)
			recorded = __builtin_bswap32(recorded);
		if (recorded <= size) {
			std::vector<char> exact(data, data + size);
			BMessage message;
			if (message.Unflatten(exact.data()) == B_OK)
				exercise(message);
		}
	}
	return 0;
}
