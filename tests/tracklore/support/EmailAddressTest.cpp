// Which e-mail addresses the greeting takes, and its two parts.

#include <gtest/gtest.h>

#include "EmailAddress.h"


// Splits each address in the table, checking the verdict first and the outputs after it. The
// accepted rows have one @ with text on both sides; a space, tab, line end or DEL byte is enough
// for rejection, while UTF-8 text passes.
TEST(EmailAddressTest, TakesLocalAtDomainOnly)
{
	struct {
		const char* address;
		bool valid;
		const char* local;
		const char* domain;
	} cases[] = {
		{"joe@example.org", true, "joe", "example.org"},
		{"j.o+e&x%41@host.example", true, "j.o+e&x%41", "host.example"},
		{"ユーザー@例え.jp", true, "ユーザー", "例え.jp"},
		{"", false, "", ""},
		{"joe", false, "", ""},
		{"@example.org", false, "", ""},
		{"joe@", false, "", ""},
		{"joe@@example.org", false, "", ""},
		{"joe@a@example.org", false, "", ""},
		{"joe smith@example.org", false, "", ""},
		{"joe@example.org ", false, "", ""},
		{"joe\t@example.org", false, "", ""},
		{"joe@example.org\r\n", false, "", ""},
		{"joe\x7f@example.org", false, "", ""},
	};
	for (const auto& test : cases) {
		// A marker in the outputs shows that a rejected address leaves the local part alone.
		BString local("before");
		BString domain("before");
		ASSERT_EQ(split_email_address(test.address, &local, &domain),
			test.valid)
			<< test.address;
		if (test.valid) {
			EXPECT_STREQ(local.String(), test.local) << test.address;
			EXPECT_STREQ(domain.String(), test.domain) << test.address;
		} else {
			EXPECT_STREQ(local.String(), "before") << test.address;
		}
	}
	// A null address is rejected as well.
	EXPECT_FALSE(split_email_address(NULL, NULL, NULL));
}
