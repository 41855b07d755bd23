// Feeds arbitrary bytes to the reader of damaged settings files: it must
// stay within the bytes it is given, and whatever it recovers must be a
// message that flattens and reads back whole.

#include <stdint.h>

#include <vector>

#include <Message.h>

#include "app/MessagePrivate.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// A buffer of exactly the input's size, so that a read beyond it is
	// caught.
	std::vector<uint8_t> exact(data, data + size);
	BMessage recovered;
	int32 count = BPrivate::read_whole_fields(exact.data(), exact.size(),
		&recovered);
	if (count < 0 || recovered.CountNames(B_ANY_TYPE) > count)
		__builtin_trap();

	std::vector<char> flat(recovered.FlattenedSize());
	if (recovered.Flatten(flat.data(), flat.size()) != B_OK)
		__builtin_trap();
	BMessage again;
	if (again.Unflatten(flat.data()) != B_OK
		|| again.CountNames(B_ANY_TYPE) != recovered.CountNames(B_ANY_TYPE))
		__builtin_trap();
	return 0;
}
