/*
 * Converts integers between the host's byte order and a named one. As the host is little-endian,
 * the LENDIAN macros only cast and the BENDIAN ones reverse the bytes; reversing is its own
 * inverse, so both directions share one operation.
 */
#ifndef _BYTE_ORDER_H
#define _BYTE_ORDER_H

#include <SupportDefs.h>
#include <TypeConstants.h>

// The kits run on little-endian hosts only, as the platform did on x86.
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the kits assume a little-endian host"
#endif

#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0

typedef enum {
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS
} swap_action;

// The result is unsigned even for a signed argument: 0x1234 gives 0x3412.
static inline uint16 __swap_int16(uint16 v) { return __builtin_bswap16(v); }
static inline uint32 __swap_int32(uint32 v) { return __builtin_bswap32(v); }
static inline uint64 __swap_int64(uint64 v) { return __builtin_bswap64(v); }
float __swap_float(float value);
double __swap_double(double value);

// No bytes move, but the cast still cuts a wider value: 0x12345 becomes 0x2345.
#define B_HOST_TO_LENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_LENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_LENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_BENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_BENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_BENDIAN_INT64(x) __swap_int64(x)
#define B_LENDIAN_TO_HOST_INT16(x) ((uint16)(x))
#define B_LENDIAN_TO_HOST_INT32(x) ((uint32)(x))
#define B_LENDIAN_TO_HOST_INT64(x) ((uint64)(x))
#define B_BENDIAN_TO_HOST_INT16(x) __swap_int16(x)
#define B_BENDIAN_TO_HOST_INT32(x) __swap_int32(x)
#define B_BENDIAN_TO_HOST_INT64(x) __swap_int64(x)
#define B_SWAP_INT16(x) __swap_int16(x)
#define B_SWAP_INT32(x) __swap_int32(x)
#define B_SWAP_INT64(x) __swap_int64(x)
// The parameter is a float, so an integer argument is converted to floating point before its bytes
// are swapped.
#define B_SWAP_FLOAT(x) __swap_float(x)
#define B_SWAP_DOUBLE(x) __swap_double(x)

// Swaps `length` bytes of items of `type` in place; B_BAD_VALUE for a type
// whose items have no fixed layout.
[[nodiscard]] status_t swap_data(type_code type, void* data, size_t length, swap_action action);
bool is_type_swapped(type_code type);

#endif
