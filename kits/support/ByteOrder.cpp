/*
 * Reverses the byte order of single values and of whole arrays in place. The float and double
 * helpers swap through an integer of the same size, while swap_data() picks an item size from the
 * type code and mirrors the bytes of each item. The type lists of is_type_swapped() and
 * swap_data() have to be kept in step.
 */
#include <ByteOrder.h>

#include <string.h>


float
__swap_float(float value)
{
	// memcpy() moves the bit pattern without breaking the aliasing rules, as a pointer cast would.
	uint32 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __swap_int32(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}


double
__swap_double(double value)
{
	uint64 bits;
	memcpy(&bits, &value, sizeof(bits));
	bits = __swap_int64(bits);
	memcpy(&value, &bits, sizeof(bits));
	return value;
}


bool
is_type_swapped(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_FLOAT_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
		case B_RECT_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
		case B_OFF_T_TYPE:
		case B_TIME_TYPE:
		case B_POINTER_TYPE:
		case B_RGB_COLOR_TYPE:
			// Includes one-byte types and colors, which swap_data() accepts but leaves unchanged.
			return true;
		default:
			return false;
	}
}


status_t
swap_data(type_code type, void* data, size_t length, swap_action action)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	// Converting between host and little-endian is no work on this host.
	if (action == B_SWAP_HOST_TO_LENDIAN || action == B_SWAP_LENDIAN_TO_HOST)
		return B_OK;

	size_t itemSize;
	switch (type) {
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_RGB_COLOR_TYPE:
			return B_OK;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			itemSize = 2;
			break;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_POINT_TYPE:
		// Points and rects are made of floats, so each coordinate is swapped by itself.
		case B_RECT_TYPE:
			itemSize = 4;
			break;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_OFF_T_TYPE:
		case B_TIME_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
		case B_POINTER_TYPE:
			itemSize = 8;
			break;
		default:
			return B_BAD_VALUE;
	}
	// Refuses a partial last item before a byte is changed; a length of 0 passes and does nothing.
	if (length % itemSize != 0)
		return B_BAD_VALUE;

	uint8* bytes = static_cast<uint8*>(data);
	for (size_t offset = 0; offset < length; offset += itemSize) {
		// Swaps from both ends towards the middle: 1 2 3 4 becomes 4 2 3 1, then 4 3 2 1.
		for (size_t i = 0; i < itemSize / 2; i++) {
			uint8 swap = bytes[offset + i];
			bytes[offset + i] = bytes[offset + itemSize - 1 - i];
			bytes[offset + itemSize - 1 - i] = swap;
		}
	}
	return B_OK;
}
