/*
 * Checks how an archived object names its class and how that name leads back to a live object. The
 * first two tests let Archive() write the message and then read it or rebuild from it; the later
 * ones fill messages by hand to reach the failures and the class check. The last test runs the
 * search against a second thread that keeps loading and unloading a module.
 */
#include <Archivable.h>

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <Handler.h>
#include <Message.h>

#include "TestEnvironment.h"

namespace {

namespace shelf {

class Thing : public BHandler {
public:
	Thing() :
		BHandler("thing")
	{
	}
};

} // namespace shelf

} // namespace


TEST(ArchivableTest, ArchiveRecordsTheClassOfTheObject)
{
	shelf::Thing thing;
	// Archiving through the base type shows that the name comes from the object itself: one taken
	// from the static type would be "BHandler".
	BHandler& asHandler = thing;
	BMessage archive;
	ASSERT_EQ(B_OK, asHandler.Archive(&archive));
	EXPECT_STREQ("(anonymous namespace)::shelf::Thing",
		archive.FindString("class"));
	EXPECT_STREQ("thing", archive.FindString("_name"));
	EXPECT_EQ(B_BAD_VALUE, thing.Archive(NULL));
}


TEST(ArchivableTest, InstantiateFindsTheClassInTheLoadedImages)
{
	BHandler handler("archived");
	BMessage archive;
	ASSERT_EQ(B_OK, handler.Archive(&archive));
	ASSERT_STREQ("BHandler", archive.FindString("class"));

	image_id image = 12345;
	BArchivable* object = instantiate_object(&archive, &image);
	ASSERT_NE(nullptr, object);
	BHandler* rebuilt = dynamic_cast<BHandler*>(object);
	ASSERT_NE(nullptr, rebuilt);
	EXPECT_STREQ("archived", rebuilt->Name());
	EXPECT_GE(image, 0);
	// The caller owns what was built; rebuilt points to the same object, so one delete is enough.
	delete object;

	EXPECT_NE(nullptr, find_instantiation_func("BHandler"));
	EXPECT_NE(nullptr, find_instantiation_func(&archive));
}


TEST(ArchivableTest, InstantiationFailures)
{
	struct Case {
		const char* what;
		const char* className;
		const char* addOn;
		int error;
	};
	// NULL leaves a field out. The same missing class gives B_BAD_TYPE alone but B_UNSUPPORTED
	// once the archive names an add-on.
	const Case cases[] = {
		{"no class field", NULL, NULL, B_BAD_VALUE},
		{"a class no image has", "NoSuchClass", NULL, B_BAD_TYPE},
		{"not a class name", "Bad Name", NULL, B_BAD_TYPE},
		{"a class only its add-on has", "NoSuchClass",
			"application/x-vnd.test-addon", B_UNSUPPORTED},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessage archive;
		// A message of the test's own takes every field.
		if (c.className != NULL)
			(void)archive.AddString("class", c.className);
		if (c.addOn != NULL)
			(void)archive.AddString("add_on", c.addOn);
		// Two neighbouring cases expect the same error, so one left over from the case before
		// could pass for a new one.
		errno = 0;
		// Starts at a value that is not negative, so the check below proves that the failure wrote
		// to it.
		image_id image = 0;
		EXPECT_EQ(nullptr, instantiate_object(&archive, &image));
		EXPECT_EQ(c.error, errno);
		EXPECT_LT(image, 0);
	}
	errno = 0;
	EXPECT_EQ(nullptr, instantiate_object(NULL));
	EXPECT_EQ(B_BAD_VALUE, errno);
}


TEST(ArchivableTest, ValidateInstantiation)
{
	// Two values under one name, at index 0 and 1; a match with either is enough.
	BMessage archive;
	// A message of the test's own takes every field.
	(void)archive.AddString("class", "DerivedView");
	(void)archive.AddString("class", "BView");
	EXPECT_TRUE(validate_instantiation(&archive, "DerivedView"));
	EXPECT_TRUE(validate_instantiation(&archive, "BView"));

	errno = 0;
	EXPECT_FALSE(validate_instantiation(&archive, "OtherView"));
	EXPECT_EQ(B_MISMATCHED_VALUES, errno);
	EXPECT_FALSE(validate_instantiation(NULL, "BView"));

	// A handler archive of another class builds nothing.
	EXPECT_EQ(nullptr, BHandler::Instantiate(&archive));
}


// Rebuilding an archive searches every loaded image while other threads
// load and unload theirs (an add-on coming in, a library's plug-in): the
// two must never wait for each other.
TEST(ArchivableTest, InstantiateWhileAnotherThreadLoads)
{
	Watchdog watchdog(20, "instantiate_object beside dlopen");
	void* probe = dlopen(TL_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, probe) << dlerror();
	// Gives up the trial's reference; while it was held, the loader's calls would only raise and
	// lower the count.
	dlclose(probe);

	// A name without a match keeps the search from ending early.
	BMessage archive;
	// A message of the test's own takes every field.
	(void)archive.AddString("class", "NoSuchClass");
	std::atomic<bool> stop(false);
	std::atomic<int> loads(0);
	std::thread loader([&] {
		while (!stop) {
			void* handle = dlopen(TL_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
			// Ends the thread quietly; if no load succeeded, the check on loads reports it.
			if (handle == nullptr)
				break;
			dlclose(handle);
			loads++;
		}
	});
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	int searches = 0;
	while (std::chrono::steady_clock::now() < end) {
		EXPECT_EQ(nullptr, instantiate_object(&archive));
		searches++;
	}
	// Must come before join(), which would otherwise wait forever for the loader's loop.
	stop = true;
	loader.join();
	EXPECT_GT(loads.load(), 0);
	EXPECT_GT(searches, 0);
}
