#include <Message.h>

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <DataIO.h>
#include <String.h>

namespace {

// Expected bytes are written out from the published layout, not produced by
// the code under test.
std::string
from_hex(const char* hex)
{
	std::string bytes;
	for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
		bytes.push_back((char)std::stoi(std::string(hex + i, 2), nullptr, 16));
	return bytes;
}


std::string
flatten(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(B_OK, message.Flatten(&bytes[0], bytes.size()));
	return bytes;
}


std::string
hex(const std::string& bytes)
{
	static const char* digits = "0123456789abcdef";
	std::string out;
	for (unsigned char c : bytes) {
		out.push_back(digits[c >> 4]);
		out.push_back(digits[c & 15]);
	}
	return out;
}


std::string
le32(uint32 value)
{
	return std::string(reinterpret_cast<const char*>(&value), 4);
}


// The header checksum as the format note defines it.
uint32
checksum(const std::string& covered)
{
	uint32 sum = 0;
	size_t i = 0;
	for (; i + 4 <= covered.size(); i += 4) {
		sum += ((uint32)(uint8)covered[i] << 24)
			| ((uint32)(uint8)covered[i + 1] << 16)
			| ((uint32)(uint8)covered[i + 2] << 8) | (uint8)covered[i + 3];
	}
	uint32 running = 0;
	for (; i < covered.size(); i++) {
		running = running * 256 + (uint8)covered[i];
		sum += running;
	}
	return sum;
}


// Rewrites the recorded size and the checksum of a plain little-endian
// message so that damage further in is what a reader meets.
std::string
with_size(std::string bytes, size_t size)
{
	bytes.resize(size);
	if (size >= 12)
		memcpy(&bytes[8], le32(size).data(), 4);
	if (size >= 17)
		memcpy(&bytes[4], le32(checksum(bytes.substr(8, 9))).data(), 4);
	return bytes;
}

const char* kFortyTwo = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF";

} // namespace


// #pragma mark - the flattened form, byte for byte


TEST(MessageFlattenTest, ChecksumOfTheWorkedExample)
{
	// A plain message of flattened size 0x192: 373 raw bytes in a single
	// fixed field of the 4-byte form (11 bytes of field head) make 402.
	BMessage message;
	std::string raw(373, 'r');
	ASSERT_EQ(B_OK, message.AddData("x", B_RAW_TYPE, raw.data(), raw.size()));
	std::string bytes = flatten(message);
	ASSERT_EQ(0x192u, bytes.size());
	EXPECT_EQ("01000192", hex(bytes.substr(4, 4))); // 0x92010001
}


TEST(MessageFlattenTest, Vectors)
{
	struct Case {
		const char* what;
		BMessage message;
		const char* bytes;
	};
	std::vector<Case> cases;

	cases.push_back(
		{"empty", BMessage(), "31424f460100001212000000000000000100"});

	BMessage one('test');
	// A message of the test's own takes every field.
	(void)one.AddInt32("n", 7);
	cases.push_back({"one int32: fixed, single, mini", one,
		"31424f46756573921e00000074736574010f474e4f4c04016e0700000000"});

	BMessage five;
	// A message of the test's own takes every field.
	for (int32 i = 1; i <= 5; i++)
		(void)five.AddInt32("list", i);
	cases.push_back({"five int32: fixed, mini", five,
		"31424f460100003232000000000000000107474e4f4c0514046c697374"
		"01000000020000000300000004000000050000"
		"0000"});

	BMessage padded;
	// A message of the test's own takes every field.
	(void)padded.AddString("s", kFortyTwo);
	cases.push_back({"a string padded to 8", padded,
		"31424f460100004a4a00000000000000010b525453433001732b000000"
		"6162636465666768696a6b6c6d6e6f707172737475767778797a303132"
		"33343536373839414243444546000000"});

	BMessage strings;
	// A message of the test's own takes every field.
	for (const char* s : {"a", "bb", "ccc", "", "eeeeeeee"})
		(void)strings.AddString("names", s);
	cases.push_back({"five strings: variable, mini", strings,
		"31424f460100004f4f000000000000000103525453430530056e616d6573"
		"0200000061000000030000006262000004000000636363000100000000"
		"000000090000006565656565656565"
		"0000000000"});

	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string expected = from_hex(c.bytes);
		EXPECT_EQ(hex(expected), hex(flatten(c.message)));
		EXPECT_EQ((ssize_t)expected.size(), c.message.FlattenedSize());

		BMessage back;
		ASSERT_EQ(B_OK, back.Unflatten(expected.data()));
		EXPECT_EQ(hex(expected), hex(flatten(back)));
	}
}


TEST(MessageFlattenTest, FourByteFormsBeyondTheMiniLimits)
{
	BMessage message;
	// A message of the test's own takes every field.
	for (int32 i = 0; i < 100; i++)
		(void)message.AddInt32("many", i);
	std::string longString(300, 'x');
	(void)message.AddString("long", longString.c_str());

	std::string items;
	for (int32 i = 0; i < 100; i++)
		items += le32(i);
	std::string fields = "\x05"
						 "GNOL"
		+ le32(100) + le32(400)
		+ "\x04"
		  "many"
		+ items
		+ "\x09"
		  "RTSC"
		+ le32(312)
		+ "\x04"
		  "long"
		+ le32(301) + longString
		+ std::string(1 + 7, '\0'); // its NUL and the padding to 312
	uint32 size = 17 + fields.size() + 1;
	std::string covered = le32(size) + le32(0) + "\x01";
	std::string expected = "1BOF" + le32(checksum(covered)) + covered + fields
		+ std::string(1, '\0');

	EXPECT_EQ(hex(expected), hex(flatten(message)));

	BMessage back;
	ASSERT_EQ(B_OK, back.Unflatten(expected.data()));
	EXPECT_EQ(99, back.FindInt32("many", 99));
	EXPECT_EQ(longString, back.FindString("long"));
}


TEST(MessageFlattenTest, ReadsMiniFormsAlsoWrittenLong)
{
	// One int32 written with 4-byte sizes although it would fit the mini
	// form: a reader takes both.
	std::string fields = "\x0d"
						 "GNOL"
		+ le32(4)
		+ "\x01"
		  "n"
		+ le32(7);
	uint32 size = 17 + fields.size() + 1;
	std::string covered = le32(size) + le32(0) + "\x01";
	std::string bytes = "1BOF" + le32(checksum(covered)) + covered + fields
		+ std::string(1, '\0');

	BMessage message;
	ASSERT_EQ(B_OK, message.Unflatten(bytes.data()));
	EXPECT_EQ(7, message.FindInt32("n"));
}


TEST(MessageFlattenTest, ReadsTheByteSwappedVariant)
{
	std::string bytes = from_hex(
		"464f423163524ecd0000007f63524e4d010f534852540204706f72749c400b"
		"435354521804686f73740000000d636464622e6578616d706c6500000000"
		"000000000f5245435410056672616d653fc00000400000004396000043c8"
		"2000074c4f4e47030c0369647300000001fffffffe000000030f424f4f4c"
		"01026f6e0100");

	for (bool stream : {false, true}) {
		SCOPED_TRACE(stream ? "stream" : "buffer");
		BMessage message;
		if (stream) {
			BMemoryIO io(bytes.data(), bytes.size());
			ASSERT_EQ(B_OK, message.Unflatten(&io));
		} else
			ASSERT_EQ(B_OK, message.Unflatten(bytes.data()));

		EXPECT_EQ((uint32)'cRNM', message.what);
		EXPECT_EQ(-25536, message.FindInt16("port"));
		EXPECT_STREQ("cddb.example", message.FindString("host"));
		EXPECT_EQ(BRect(1.5f, 2, 300, 400.25f), message.FindRect("frame"));
		EXPECT_EQ(-2, message.FindInt32("ids", 1));
		EXPECT_EQ(3, message.FindInt32("ids", 2));
		EXPECT_TRUE(message.FindBool("on"));
	}
}


TEST(MessageFlattenTest, NestedMessagesAndStreams)
{
	BMessage inner('innr');
	// A message of the test's own takes every field.
	(void)inner.AddString("name", "Tracklore");
	BMessage outer('outr');
	(void)outer.AddMessage("archive", &inner);
	(void)outer.AddMessage("archive", &inner);

	BMallocIO io;
	ssize_t written = 0;
	ASSERT_EQ(B_OK, outer.Flatten(&io, &written));
	EXPECT_EQ(outer.FlattenedSize(), written);
	// A second message right behind the first: each read takes exactly its
	// own bytes.
	BMessage second('scnd');
	ASSERT_EQ(B_OK, second.Flatten(&io));

	io.Seek(0, SEEK_SET);
	BMessage back, next;
	ASSERT_EQ(B_OK, back.Unflatten(&io));
	ASSERT_EQ(B_OK, next.Unflatten(&io));
	EXPECT_EQ((uint32)'scnd', next.what);

	BMessage found;
	ASSERT_EQ(B_OK, back.FindMessage("archive", 1, &found));
	EXPECT_EQ((uint32)'innr', found.what);
	EXPECT_STREQ("Tracklore", found.FindString("name"));
}


TEST(MessageFlattenTest, FlattenIntoTooSmallABufferFails)
{
	BMessage message;
	// A message of the test's own takes every field.
	(void)message.AddString("s", "text");
	std::string buffer(message.FlattenedSize() - 1, '\0');
	EXPECT_EQ(B_BAD_VALUE, message.Flatten(&buffer[0], buffer.size()));
}


// #pragma mark - damaged input


TEST(MessageUnflattenTest, EveryCutOfAValidMessageIsRefused)
{
	BMessage source('cut!');
	// A message of the test's own takes every field.
	(void)source.AddString("host", "cddb.example");
	(void)source.AddInt32("ids", 1);
	(void)source.AddInt32("ids", 2);
	(void)source.AddRect("frame", BRect(1, 2, 3, 4));
	(void)source.AddBool("on", true);
	std::string bytes = flatten(source);

	for (size_t length = 0; length < bytes.size(); length++) {
		SCOPED_TRACE(length);
		BMessage message;
		// A message of the test's own takes every field.
		(void)message.AddInt32("before", 1);

		// The stream ends early.
		BMemoryIO io(bytes.data(), length);
		EXPECT_NE(B_OK, message.Unflatten(&io));
		EXPECT_TRUE(message.IsEmpty());

		// The header agrees with the cut, so the fields run out instead.
		if (length >= 12) {
			// A message of the test's own takes every field.
			(void)message.AddInt32("before", 1);
			std::vector<char> cut(length);
			std::string shortened = with_size(bytes, length);
			memcpy(cut.data(), shortened.data(), length);
			EXPECT_NE(B_OK, message.Unflatten(cut.data()));
			EXPECT_TRUE(message.IsEmpty());
		}
	}
}


TEST(MessageUnflattenTest, DamageIsRefusedWithAStatus)
{
	auto message_with = [](const std::string& fields) {
		uint32 size = 17 + fields.size() + 1;
		std::string covered = le32(size) + le32(0) + "\x01";
		return "1BOF" + le32(checksum(covered)) + covered + fields
			+ std::string(1, '\0');
	};

	struct Case {
		const char* what;
		std::string bytes;
		status_t status;
	};
	std::string valid = message_with("\x0f"
									 "GNOL"
									 "\x04\x01n"
		+ le32(7));
	std::string badChecksum = valid;
	badChecksum[4] ^= 1;
	std::string swappedMagicOnly = valid;
	memcpy(&swappedMagicOnly[0], "FOB1", 4);

	std::vector<Case> cases = {
		{"not a message", std::string("hello, world, not a message"),
			B_NOT_A_MESSAGE},
		{"wrong checksum", badChecksum, B_BAD_DATA},
		{"byte-swapped magic on a little-endian body", swappedMagicOnly,
			B_BAD_DATA},
		{"absurd item count",
			message_with("\x05"
						 "GNOL"
				+ le32(0x7fffffff) + le32(8) + "\x01n" + std::string(8, '\0')),
			B_BAD_DATA},
		{"absurd data size",
			message_with("\x0d"
						 "GNOL"
				+ le32(0xffffffff) + "\x01n" + le32(7)),
			B_BAD_DATA},
		{"zero items",
			message_with("\x07"
						 "GNOL"
						 "\x00\x00\x01n"),
			B_BAD_DATA},
		{"size not a multiple of the count",
			message_with("\x07"
						 "GNOL"
						 "\x02\x05\x01n"
						 "12345"),
			B_BAD_DATA},
		{"string item runs past its field",
			message_with("\x0b"
						 "RTSC"
						 "\x08\x01s"
				+ le32(100) + "abcd"),
			B_BAD_DATA},
		{"more strings than their bytes can hold",
			message_with("\x03"
						 "RTSC"
						 "\x09\x08\x01s"
				+ le32(0) + std::string(4, '\0')),
			B_BAD_DATA},
		{"same name, another type",
			message_with("\x0f"
						 "GNOL"
						 "\x04\x01n"
				+ le32(7)
				+ "\x0f"
				  "TRHS"
				  "\x02\x01n"
				  "\x01\x00"),
			B_BAD_DATA},
		{"no final byte", valid.substr(0, valid.size() - 1), B_BAD_DATA},
	};
	// "no final byte": keep the header honest about the shorter size.
	cases.back().bytes = with_size(valid, valid.size() - 1);

	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<char> exact(c.bytes.begin(), c.bytes.end());
		BMessage message;
		// A message of the test's own takes every field.
		(void)message.AddString("before", "x");
		EXPECT_EQ(c.status, message.Unflatten(exact.data()));
		EXPECT_TRUE(message.IsEmpty());

		BMemoryIO io(exact.data(), exact.size());
		// A message of the test's own takes every field.
		(void)message.AddString("before", "x");
		EXPECT_EQ(c.status, message.Unflatten(&io));
		EXPECT_TRUE(message.IsEmpty());
	}
}


TEST(MessageUnflattenTest, AnAbsurdRecordedSizeIsRefusedBeforeReading)
{
	std::string bytes = "1BOF" + le32(0) + le32(0xfffffff0) + le32(0) + "\x01";
	BMemoryIO io(bytes.data(), bytes.size());
	BMessage message;
	EXPECT_EQ(B_BAD_DATA, message.Unflatten(&io));
	EXPECT_EQ(B_BAD_DATA, message.Unflatten(bytes.data()));

	// Large but allowed: the stream has far fewer bytes than it claims.
	std::string claims = "1BOF" + le32(0) + le32(60 * 1024 * 1024) + le32(0)
		+ "\x01" + std::string(1, '\0');
	BMemoryIO shortIO(claims.data(), claims.size());
	EXPECT_EQ(B_BAD_DATA, message.Unflatten(&shortIO));
}


TEST(MessageUnflattenTest, ItemsOfTheWrongShapeAreNotRead)
{
	auto message_with = [](const std::string& fields) {
		uint32 size = 17 + fields.size() + 1;
		std::string covered = le32(size) + le32(0) + "\x01";
		return "1BOF" + le32(checksum(covered)) + covered + fields
			+ std::string(1, '\0');
	};
	// A 'LONG' field of 2-byte items, and a string without its NUL: the
	// message reads, but the typed look-ups refuse the items.
	std::string bytes = message_with("\x0f"
									 "GNOL"
									 "\x02\x01n"
									 "\x01\x02"
									 "\x0b"
									 "RTSC"
									 "\x08\x01s"
		+ le32(4) + "abcd");
	BMessage message;
	ASSERT_EQ(B_OK, message.Unflatten(bytes.data()));
	int32 value;
	EXPECT_EQ(B_BAD_DATA, message.FindInt32("n", &value));
	const char* string;
	EXPECT_EQ(B_BAD_DATA, message.FindString("s", &string));
}


TEST(MessageUnflattenTest, EmptyInput)
{
	BMemoryIO io("", 0);
	BMessage message;
	EXPECT_EQ(B_NOT_A_MESSAGE, message.Unflatten(&io));
	EXPECT_EQ(B_BAD_VALUE, message.Unflatten((const char*)NULL));
}


// #pragma mark - fields


TEST(MessageFieldTest, AFieldKeepsItsType)
{
	BMessage message;
	ASSERT_EQ(B_OK, message.AddInt32("key", 1));

	const char* string;
	EXPECT_EQ(B_BAD_TYPE, message.AddString("key", "text"));
	EXPECT_EQ(B_BAD_TYPE, message.FindString("key", &string));
	EXPECT_EQ(B_BAD_TYPE, message.ReplaceString("key", "text"));
	EXPECT_EQ(B_BAD_TYPE, message.AddInt16("key", 1));
	EXPECT_FALSE(message.HasString("key"));
	EXPECT_TRUE(message.HasInt32("key"));
	EXPECT_TRUE(message.HasData("key", B_ANY_TYPE));
	EXPECT_EQ(1, message.FindInt32("key"));
}


TEST(MessageFieldTest, MissingFieldsAndIndexes)
{
	BMessage message;
	// A message of the test's own takes every field.
	(void)message.AddString("s", "zero");
	int32 value;
	const char* string;
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindInt32("missing", &value));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.ReplaceInt32("missing", 1));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.RemoveName("missing"));
	EXPECT_EQ(B_BAD_INDEX, message.FindString("s", 1, &string));
	EXPECT_EQ(B_BAD_INDEX, message.FindString("s", -1, &string));
	EXPECT_EQ(B_BAD_INDEX, message.ReplaceString("s", 1, "one"));
	EXPECT_EQ(B_BAD_INDEX, message.RemoveData("s", 1));
	EXPECT_EQ(NULL, message.FindString("missing"));
	EXPECT_EQ(BRect(), message.FindRect("missing"));
}


TEST(MessageFieldTest, IndexedAccessReplaceAndRemove)
{
	BMessage message;
	// A message of the test's own takes every field.
	for (const char* s : {"zero", "one", "two"})
		(void)message.AddString("names", s);
	BString found;
	ASSERT_EQ(B_OK, message.FindString("names", 2, &found));
	EXPECT_EQ(BString("two"), found);

	// A replacement of another length is fine for strings.
	ASSERT_EQ(B_OK, message.ReplaceString("names", 1, BString("a longer one")));
	EXPECT_STREQ("a longer one", message.FindString("names", 1));

	ASSERT_EQ(B_OK, message.RemoveData("names", 0));
	EXPECT_STREQ("a longer one", message.FindString("names", 0));
	type_code type;
	int32 count;
	ASSERT_EQ(B_OK, message.GetInfo("names", &type, &count));
	EXPECT_EQ((type_code)B_STRING_TYPE, type);
	EXPECT_EQ(2, count);

	// Removing the last item removes the field.
	// What is left is checked below.
	(void)message.RemoveData("names");
	(void)message.RemoveData("names");
	EXPECT_FALSE(message.HasString("names"));
	EXPECT_TRUE(message.IsEmpty());
}


TEST(MessageFieldTest, TypedValuesRoundTrip)
{
	BMessage message;
	// A message of the test's own takes every field.
	(void)message.AddBool("bool", true);
	(void)message.AddInt8("int8", -8);
	(void)message.AddInt16("int16", -16);
	(void)message.AddInt32("int32", -32);
	(void)message.AddInt64("int64", -64);
	(void)message.AddUInt32("uint32", 0xfffffff0u);
	(void)message.AddFloat("float", 1.25f);
	(void)message.AddDouble("double", 2.5);
	(void)message.AddPoint("point", BPoint(3, 4));
	(void)message.AddRect("rect", BRect(1, 2, 3, 4));
	int local;
	(void)message.AddPointer("pointer", &local);

	BMessage back;
	ASSERT_EQ(B_OK, back.Unflatten(flatten(message).data()));
	EXPECT_TRUE(back.FindBool("bool"));
	EXPECT_EQ(-8, back.FindInt8("int8"));
	EXPECT_EQ(-16, back.FindInt16("int16"));
	EXPECT_EQ(-32, back.FindInt32("int32"));
	EXPECT_EQ(-64, back.FindInt64("int64"));
	uint32 unsignedValue;
	ASSERT_EQ(B_OK, back.FindUInt32("uint32", &unsignedValue));
	EXPECT_EQ(0xfffffff0u, unsignedValue);
	EXPECT_EQ(1.25f, back.FindFloat("float"));
	EXPECT_EQ(2.5, back.FindDouble("double"));
	EXPECT_EQ(BPoint(3, 4), back.FindPoint("point"));
	EXPECT_EQ(BRect(1, 2, 3, 4), back.FindRect("rect"));
	void* pointer;
	ASSERT_EQ(B_OK, back.FindPointer("pointer", &pointer));
	EXPECT_EQ(&local, pointer);

	// Replacing a fixed-size value keeps one value in place.
	ASSERT_EQ(B_OK, back.ReplaceRect("rect", BRect(5, 6, 7, 8)));
	EXPECT_EQ(BRect(5, 6, 7, 8), back.FindRect("rect"));
	int32 count;
	type_code type;
	ASSERT_EQ(B_OK, back.GetInfo("rect", &type, &count));
	EXPECT_EQ(1, count);
}


TEST(MessageFieldTest, FieldsByTypeAndIndex)
{
	BMessage message;
	// A message of the test's own takes every field.
	(void)message.AddString("a", "x");
	(void)message.AddInt32("b", 1);
	(void)message.AddString("c", "y");
	(void)message.AddString("c", "z");

	EXPECT_EQ(3, message.CountNames(B_ANY_TYPE));
	EXPECT_EQ(2, message.CountNames(B_STRING_TYPE));
	EXPECT_EQ(0, message.CountNames(B_RECT_TYPE));

	char* name;
	type_code type;
	int32 count;
	ASSERT_EQ(B_OK, message.GetInfo(B_STRING_TYPE, 1, &name, &type, &count));
	EXPECT_STREQ("c", name);
	EXPECT_EQ(2, count);
	ASSERT_EQ(B_OK, message.GetInfo(B_ANY_TYPE, 1, &name, &type));
	EXPECT_STREQ("b", name);
	EXPECT_EQ((type_code)B_INT32_TYPE, type);
	EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_STRING_TYPE, 2, &name, &type));
	EXPECT_EQ(B_BAD_TYPE, message.GetInfo(B_RECT_TYPE, 0, &name, &type));

	EXPECT_EQ(B_OK, message.RemoveName("b"));
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));
	// Emptying a message cannot fail.
	(void)message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
}


TEST(MessageFieldTest, BadArguments)
{
	BMessage message;
	std::string longName(256, 'n');
	EXPECT_EQ(B_BAD_VALUE, message.AddInt32(NULL, 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddInt32(longName.c_str(), 1));
	EXPECT_EQ(B_OK, message.AddInt32(longName.substr(1).c_str(), 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddString("s", (const char*)NULL));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("d", B_ANY_TYPE, "x", 1));
	// Fixed-size items of one field have one size.
	ASSERT_EQ(B_OK, message.AddData("raw", B_RAW_TYPE, "ab", 2));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("raw", B_RAW_TYPE, "abc", 3));
	EXPECT_EQ(B_BAD_VALUE, message.ReplaceData("raw", B_RAW_TYPE, "abc", 3));
}


TEST(MessageFieldTest, CopiesAreIndependent)
{
	BMessage original('orig');
	// A message of the test's own takes every field.
	(void)original.AddString("s", "one");
	BMessage copy(original);
	(void)copy.ReplaceString("s", "two");
	BMessage assigned;
	assigned = original;
	// Emptying a message cannot fail.
	(void)original.MakeEmpty();

	EXPECT_STREQ("two", copy.FindString("s"));
	EXPECT_STREQ("one", assigned.FindString("s"));
	EXPECT_EQ((uint32)'orig', assigned.what);
}
