// Relabelling the CD volume and renaming its track files: the names made
// from the titles and the format, and the walk over real volumes with its
// failures.

#include <filesystem>
#include <set>

#include "LookupFixture.h"
#include "TrackNames.h"


namespace {

std::set<std::string>
folder_names(const std::string& path)
{
	std::set<std::string> names;
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(path, error))
		names.insert(entry.path().filename().string());
	return names;
}


class TrackRenamingTest : public LookupTest {
protected:
	void WriteRecordFile(uint32 discId, const std::string& lines)
	{
		char name[16];
		snprintf(name, sizeof(name), "%08x", discId);
		write_file(RecordFolder() + "/" + name, lines);
	}

	int32 Rename(uint32 discId)
	{
		CDFS_TOC toc = make_toc(discId, {150}, {7500});
		return Looper()->RenameCdfsFiles(&toc);
	}

	std::string Volumes() const { return fEnvironment.DataHome() + "/volumes"; }
};

} // namespace


TEST(TrackNamesTest, SplitsTheDiscTitle)
{
	struct {
		const char* title;
		const char* artist;
		const char* album;
		const char* volume;
	} cases[] = {
		{"Artist / Album", "Artist", "Album", "Artist - Album"},
		{"Artist/Album", "Artist", "Album", "Artist-Album"},
		{"Red Hot/Live", "Red Hot", "Live", "Red Hot-Live"},
		{"Red Hot \t / Live", "Red Hot", "Live", "Red Hot \t - Live"},
		{"A / B / C", "A", "B . C", "A - B - C"},
		{"No Slash", "No Slash", "No Slash", "No Slash"},
		{"/ Album", "", "Album", "- Album"},
		{"Artist /   ", "Artist", "", "Artist -   "},
		{"", "", "", ""},
	};
	for (const auto& test : cases) {
		BString artist;
		BString album;
		split_disc_title(test.title, artist, album);
		EXPECT_STREQ(artist.String(), test.artist) << test.title;
		EXPECT_STREQ(album.String(), test.album) << test.title;
		EXPECT_STREQ(volume_name(test.title).String(), test.volume)
			<< test.title;
	}
}


TEST(TrackNamesTest, FillsTheFormatInItsOrder)
{
	struct {
		const char* format;
		const char* title;
		int32 number;
		const char* name;
	} cases[] = {
		{"%n - %t", "One", 1, "01 - One"},
		{"%a - %b - %n %t", "One", 1, "Artist - Album - 01 One"},
		{"", "One", 1, "One"},
		{"%t", "Live/Studio", 2, "Live.Studio"},
		{"%t", "Feat. %a", 3, "Feat. Artist"},
		{"%t%t", "%t", 4, "%t%t"},
		{"%n", "x", 100, "100"},
		{"%b/%t", "x", 1, "Album/x"},
		{"100%", "x", 1, "100%"},
	};
	BString artist("Artist");
	BString album("Album");
	for (const auto& test : cases) {
		EXPECT_STREQ(track_file_name(test.format, test.title, artist, album,
						 test.number)
						 .String(),
			test.name)
			<< test.format << " " << test.title;
	}
	BString slashed;
	BString unused;
	split_disc_title("A / B/C", unused, slashed);
	EXPECT_STREQ(track_file_name("%b", "x", artist, slashed, 1).String(),
		"B.C");
}


TEST(TrackNamesTest, CutsLongNamesAtACharacterBoundary)
{
	std::string twoByte;
	for (int i = 0; i < 200; i++)
		twoByte += "\xc3\xa9";
	struct {
		std::string name;
		size_t length;
	} cases[] = {
		{std::string(255, 'a'), 255},
		{std::string(300, 'a'), 255},
		{twoByte, 254},
		{"a" + twoByte, 255},
	};
	for (const auto& test : cases) {
		BString name(test.name.c_str());
		cut_to_name_length(name);
		EXPECT_EQ((size_t)name.Length(), test.length);
		EXPECT_EQ(std::string(name.String()), test.name.substr(0, test.length));
	}
}


TEST_F(TrackRenamingTest, RelabelsTheDiscAndRenamesItsTracks)
{
	Watchdog watchdog(30);
	mount_volume(fEnvironment, "Audio CD", 0x1a2b3c4d, 2);
	mount_volume(fEnvironment, "Other CD", 0x0badc0de, 2);
	WriteRecordFile(0x1a2b3c4d, "Artist / Album\nOne\nTwo\n");
	fSettings->SetString(kFileNameFormatKey, "%n - %t");

	EXPECT_EQ(Rename(0x1a2b3c4d), 0);
	EXPECT_EQ(folder_names(Volumes()),
		(std::set<std::string>{"Artist - Album", "Other CD"}));
	EXPECT_EQ(folder_names(Volumes() + "/Artist - Album/cdda"),
		(std::set<std::string>{"01 - One", "02 - Two"}));
	EXPECT_EQ(ConsoleText(),
		"Relabeled disc to 'Artist - Album'.\n"
		"Renamed 'Track 01' to '01 - One'.\n"
		"Renamed 'Track 02' to '02 - Two'.\n");
}


TEST_F(TrackRenamingTest, StopsAtTheFirstFailureOfAVolume)
{
	Watchdog watchdog(30);
	const std::string path = "Path was: '" + Volumes() + "/A - B/cdda'\n";
	struct {
		const char* name;
		std::string lines;
		const char* format;
		int tracks;
		bool fails;
		std::set<std::string> names;
		std::string printed;
	} cases[] = {
		{"more titles than tracks", "A / B\nOne\nTwo\n", "%t", 1, true, {"One"},
			"Renamed 'Track 01' to 'One'.\n"
			"'Track 02' doesn't exist, but was expected!\n"
				+ path},
		{"fewer titles than tracks", "A / B\nOne\n", "%t", 3, false,
			{"One", "Track 02", "Track 03"}, "Renamed 'Track 01' to 'One'.\n"},
		{"the same name twice", "A / B\nSame\nSame\nThird\n", "%t", 3, true,
			{"Same", "Track 02", "Track 03"},
			"Renamed 'Track 01' to 'Same'.\n"
			"Couldn't rename 'Track 02' to 'Same'.\n"},
		{"an empty name", "A / B\n\nTwo\n", "%t", 2, true,
			{"Track 01", "Track 02"}, "Couldn't rename 'Track 01' to ''.\n"},
		{"the last title empty", "A / B\nOne\n\n", "%t", 2, false,
			{"One", "Track 02"}, "Renamed 'Track 01' to 'One'.\n"},
	};
	for (const auto& test : cases) {
		std::string mountPoint = mount_volume(fEnvironment, "Audio CD", 0x11,
			test.tracks);
		WriteRecordFile(0x11, test.lines);
		fSettings->SetString(kFileNameFormatKey, test.format);
		std::string before = ConsoleText();

		int32 result = Rename(0x11);
		EXPECT_EQ(result != 0, test.fails) << test.name;
		EXPECT_EQ(folder_names(Volumes() + "/A - B/cdda"), test.names)
			<< test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()),
			"Relabeled disc to 'A - B'.\n" + test.printed)
			<< test.name;
		system(("rm -rf '" + Volumes() + "/A - B'").c_str());
	}
}


TEST_F(TrackRenamingTest, AFailureOnOneVolumeSurvivesTheWalk)
{
	Watchdog watchdog(30);
	// The same disc in two drives; one of them lacks a track.
	mount_volume(fEnvironment, "Drive 1", 0x22, 1);
	mount_volume(fEnvironment, "Drive 2", 0x22, 2);
	WriteRecordFile(0x22, "Artist / Album\nOne\nTwo\n");
	fSettings->SetString(kFileNameFormatKey, "%t");

	EXPECT_NE(Rename(0x22), 0);
	std::set<std::string> volumes = folder_names(Volumes());
	EXPECT_EQ(volumes.size(), 2u);
	EXPECT_EQ(volumes.count("Artist - Album"), 1u);
	// Whichever drive comes first, the other one fails: one lacks a track,
	// and two volumes cannot share a name here.
	std::string printed = ConsoleText();
	EXPECT_TRUE(printed.find("'Track 02' doesn't exist") != std::string::npos
		|| printed.find("Couldn't relabel disc to 'Artist - Album'.")
			!= std::string::npos)
		<< printed;
}


TEST_F(TrackRenamingTest, AnswersWhatTheToDoFileNeeds)
{
	Watchdog watchdog(30);
	// No volume carries the id: done.
	mount_volume(fEnvironment, "Audio CD", 0x33, 1);
	EXPECT_EQ(Rename(0x44), 0);

	// The record file is missing for a matching volume: not done, silently.
	EXPECT_EQ(Rename(0x33), -1);
	EXPECT_EQ(ConsoleText(), "");

	// Handled again after a failure: the disc keeps its name, the renamed
	// track is not found again.
	WriteRecordFile(0x33, "Artist / Album\nOne\nTwo\n");
	EXPECT_NE(Rename(0x33), 0);
	std::string before = ConsoleText();
	EXPECT_NE(Rename(0x33), 0);
	EXPECT_EQ(folder_names(Volumes() + "/Artist - Album/cdda"),
		(std::set<std::string>{"One"}));
	EXPECT_EQ(ConsoleText().substr(before.size()),
		"Relabeled disc to 'Artist - Album'.\n"
		"'Track 01' doesn't exist, but was expected!\n"
		"Path was: '"
			+ Volumes() + "/Artist - Album/cdda'\n");
}


TEST_F(TrackRenamingTest, CutsNamesThatAreTooLong)
{
	Watchdog watchdog(30);
	mount_volume(fEnvironment, "Audio CD", 0x55, 1);
	std::string longTitle;
	for (int i = 0; i < 150; i++)
		longTitle += "\xc3\xa9";
	WriteRecordFile(0x55, longTitle + "\n" + longTitle + "x\n");
	fSettings->SetString(kFileNameFormatKey, "%t");

	EXPECT_EQ(Rename(0x55), 0);
	std::string cut = longTitle.substr(0, 254);
	EXPECT_EQ(folder_names(Volumes()), (std::set<std::string>{cut}));
	EXPECT_EQ(folder_names(Volumes() + "/" + cut + "/cdda"),
		(std::set<std::string>{cut}));
}
