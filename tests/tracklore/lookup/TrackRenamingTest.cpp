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
	// A set puts the names in order, so whole folders can be compared whatever order the system
	// lists them in.
	std::set<std::string> names;
	std::error_code error;
	// With an error code passed in, a folder that cannot be opened ends the loop at once instead
	// of throwing. The result is then empty, just as for a folder without entries.
	for (const auto& entry : std::filesystem::directory_iterator(path, error))
		names.insert(entry.path().filename().string());
	return names;
}


class TrackRenamingTest : public LookupTest {
protected:
	void WriteRecordFile(uint32 discId, const std::string& lines)
	{
		char name[16];
		// The file name is the id as eight lower-case hexadecimal digits padded with zeros: 0x11
		// becomes 00000011. The lines are the disc title first, then one title per track.
		snprintf(name, sizeof(name), "%08x", discId);
		write_file(RecordFolder() + "/" + name, lines);
	}

	int32 Rename(uint32 discId)
	{
		// Only the id differs between calls. The other values stay the same however many tracks
		// the volume has, so the results in these tests come from the record file and the files in
		// the volume.
		CDFS_TOC toc = make_toc(discId, {150}, {7500});
		return Looper()->RenameCdfsFiles(&toc);
	}

	// The mounted volumes are folders below this one, so a relabelled disc shows as a folder with
	// a new name.
	std::string Volumes() const { return fEnvironment.DataHome() + "/volumes"; }
};

} // namespace


TEST(TrackNamesTest, SplitsTheDiscTitle)
{
	// The first '/' splits artist from album, and the blanks and tabs around it are dropped. A
	// later '/' in the album becomes a '.', so "A / B / C" gives "A" and "B . C". Without a '/'
	// the whole title serves as both.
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
		// The volume name is made from the whole title, not from the two parts: each '/' turns
		// into '-' and the blanks stay, which is why "Artist /   " keeps its three trailing
		// blanks.
		EXPECT_STREQ(volume_name(test.title).String(), test.volume)
			<< test.title;
	}
}


TEST(TrackNamesTest, FillsTheFormatInItsOrder)
{
	// An empty format means the title alone, and the number has at least two digits. The title
	// goes in before the artist, so "%a" inside a title is replaced too, but a "%t" that came from
	// a title is not expanded again. Slashes become dots, which turns "../../" into six dots.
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
		{"100%", "x", 1, "100%"},
		// The name is a name, never a path.
		{"%b/%t", "x", 1, "Album.x"},
		{"../../%t", "x", 1, "......x"},
		{"/home/joe/%t", "x", 1, ".home.joe.x"},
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
	// The slash in the album is already a '.' when it leaves the split, so the format step gets
	// "B.C" and has nothing left to replace.
	split_disc_title("A / B/C", unused, slashed);
	EXPECT_STREQ(track_file_name("%b", "x", artist, slashed, 1).String(),
		"B.C");
}


TEST(TrackNamesTest, CutsLongNamesAtACharacterBoundary)
{
	// 200 characters of two bytes make 400 bytes. The limit of 255 would fall inside the 128th
	// character, so the cut goes back to 254; with an "a" in front, 1 + 127 * 2 is exactly 255.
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
		// The kept part must be the unchanged beginning of the name, not merely something of the
		// right length.
		EXPECT_EQ(std::string(name.String()), test.name.substr(0, test.length));
	}
}


TEST(TrackNamesTest, NumbersAVolumeNameWithinANamesLength)
{
	// 127 characters of two bytes make 254 bytes, which fits on its own but not together with a
	// number.
	std::string twoByte;
	for (int i = 0; i < 127; i++)
		twoByte += "\xc3\xa9";
	// Room for the blank and the digits is taken from the end of the name: " 2" leaves 253 bytes
	// of 255, " 100" leaves 251. For the two-byte name 253 would split a character, so 252 bytes
	// stay and the result has 254.
	struct {
		std::string name;
		int32 number;
		std::string numbered;
	} cases[] = {
		{"Artist - Album", 2, "Artist - Album 2"},
		{"Artist - Album", 13, "Artist - Album 13"},
		{std::string(255, 'a'), 2, std::string(253, 'a') + " 2"},
		{std::string(255, 'a'), 100, std::string(251, 'a') + " 100"},
		// 254 bytes of two-byte characters: the cut may not split one.
		{twoByte, 2, twoByte.substr(0, 252) + " 2"},
	};
	for (const auto& test : cases) {
		BString numbered = numbered_volume_name(BString(test.name.c_str()),
			test.number);
		EXPECT_EQ(std::string(numbered.String()), test.numbered) << test.name;
		EXPECT_LE(numbered.Length(), kMaxNameLength);
	}
}


TEST_F(TrackRenamingTest, RelabelsTheDiscAndRenamesItsTracks)
{
	Watchdog watchdog(30);
	mount_volume(fEnvironment, "Audio CD", 0x1a2b3c4d, 2);
	// A volume with another id stands beside the disc. It must keep its name, and nothing may be
	// printed about it.
	mount_volume(fEnvironment, "Other CD", 0x0badc0de, 2);
	WriteRecordFile(0x1a2b3c4d, "Artist / Album\nOne\nTwo\n");
	fSettings->SetString(kFileNameFormatKey, "%n - %t");

	EXPECT_EQ(Rename(0x1a2b3c4d), 0);
	EXPECT_EQ(folder_names(Volumes()),
		(std::set<std::string>{"Artist - Album", "Other CD"}));
	EXPECT_EQ(folder_names(Volumes() + "/Artist - Album/cdda"),
		(std::set<std::string>{"01 - One", "02 - Two"}));
	// The whole text is compared, which also fixes the order: the disc is relabelled first, then
	// the tracks follow by number.
	EXPECT_EQ(ConsoleText(),
		"Relabeled disc to 'Artist - Album'.\n"
		"Renamed 'Track 01' to '01 - One'.\n"
		"Renamed 'Track 02' to '02 - Two'.\n");
}


TEST_F(TrackRenamingTest, StopsAtTheFirstFailureOfAVolume)
{
	Watchdog watchdog(30);
	// The path in the message already has the new volume name, because relabelling comes before
	// the tracks and is not undone when one of them fails.
	const std::string path = "Path was: '" + Volumes() + "/A - B/cdda'\n";
	// A failure ends the work on the volume: after "Same" is taken, "Third" is not tried and Track
	// 03 keeps its name. An empty title in the middle is a failure, while an empty last line does
	// not count as a title, so Track 02 is left alone and the result is still 0.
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
		{"a format that is the folder itself", "A / B\nOne\n", ".", 1, true,
			{"Track 01"}, "Couldn't rename 'Track 01' to '.'.\n"},
		{"a format that is the folder above", "A / B\nOne\n", "..", 1, true,
			{"Track 01"}, "Couldn't rename 'Track 01' to '..'.\n"},
		{"a format that climbs out", "A / B\nOne\n", "../../%t", 1, false,
			{"......One"}, "Renamed 'Track 01' to '......One'.\n"},
		{"a name one track took is not another's", "A / B\nOne\nOne\n", "%t", 1,
			true, {"One"},
			"Renamed 'Track 01' to 'One'.\n"
			"'Track 02' doesn't exist, but was expected!\n"
				+ path},
	};
	for (const auto& test : cases) {
		// Each case mounts a new volume under the same id, which works only because the previous
		// one is removed at the end of the loop. Otherwise two volumes would match and the names
		// would get numbers.
		std::string mountPoint = mount_volume(fEnvironment, "Audio CD", 0x11,
			test.tracks);
		WriteRecordFile(0x11, test.lines);
		fSettings->SetString(kFileNameFormatKey, test.format);
		// The console text keeps growing over the cases, so only what comes after this point
		// belongs to the current one.
		std::string before = ConsoleText();

		int32 result = Rename(0x11);
		// Only zero or non-zero matters here; the value of a failure is not fixed by this test.
		EXPECT_EQ(result != 0, test.fails) << test.name;
		EXPECT_EQ(folder_names(Volumes() + "/A - B/cdda"), test.names)
			<< test.name;
		EXPECT_EQ(ConsoleText().substr(before.size()),
			"Relabeled disc to 'A - B'.\n" + test.printed)
			<< test.name;
		// The quotes are needed for the blanks in the volume name.
		system(("rm -rf '" + Volumes() + "/A - B'").c_str());
	}
	// Nothing left the volume.
	EXPECT_EQ(folder_names(Volumes()), std::set<std::string>{});
	// From a cdda folder, "../../" leads to the folder of the volumes, which the check above
	// covers. This one covers the level over it.
	EXPECT_EQ(folder_names(fEnvironment.DataHome()),
		(std::set<std::string>{"volumes"}));
}


TEST_F(TrackRenamingTest, ATrackThatHasItsNameCountsAsRenamed)
{
	Watchdog watchdog(30);
	// A run that was ended after renaming the first track.
	std::string mountPoint = mount_volume(fEnvironment, "A - B", 0x12, 3);
	// The first track gets its final name by hand. If this fails the rest would prove nothing,
	// hence the assertion that ends the test.
	ASSERT_EQ(rename((mountPoint + "/cdda/Track 01").c_str(),
				  (mountPoint + "/cdda/01 One").c_str()),
		0);
	WriteRecordFile(0x12, "A / B\nOne\nTwo\nThree\n");
	fSettings->SetString(kFileNameFormatKey, "%n %t");

	EXPECT_EQ(Rename(0x12), 0);
	EXPECT_EQ(folder_names(mountPoint + "/cdda"),
		(std::set<std::string>{"01 One", "02 Two", "03 Three"}));
	// The relabel line appears although the disc already had that name, but there is no line for
	// the first track: a missing "Track 01" is accepted because "01 One" is there.
	EXPECT_EQ(ConsoleText(),
		"Relabeled disc to 'A - B'.\n"
		"Renamed 'Track 02' to '02 Two'.\n"
		"Renamed 'Track 03' to '03 Three'.\n");
}


TEST_F(TrackRenamingTest, AFailureOnOneVolumeSurvivesTheWalk)
{
	Watchdog watchdog(30);
	// The same disc in two drives; one of them lacks a track.
	mount_volume(fEnvironment, "Drive 1", 0x22, 1);
	// This volume has a track for both titles and succeeds. Its success must not replace the
	// failure of the other in the result.
	mount_volume(fEnvironment, "Drive 2", 0x22, 2);
	WriteRecordFile(0x22, "Artist / Album\nOne\nTwo\n");
	fSettings->SetString(kFileNameFormatKey, "%t");

	EXPECT_NE(Rename(0x22), 0);
	// Both volumes were relabelled, so the walk went on after the failure. Which of them got the
	// number is left open.
	EXPECT_EQ(folder_names(Volumes()),
		(std::set<std::string>{"Artist - Album", "Artist - Album 2"}));
	EXPECT_NE(ConsoleText().find("'Track 02' doesn't exist"), std::string::npos)
		<< ConsoleText();
}


TEST_F(TrackRenamingTest, NumbersTheSecondVolumeOfATitle)
{
	Watchdog watchdog(30);
	fSettings->SetString(kFileNameFormatKey, "%t");
	const std::string relabeled = "Relabeled disc to 'Artist - Album'.\n";
	const std::string second = "Relabeled disc to 'Artist - Album 2'.\n";
	const std::string renamed = "Renamed 'Track 01' to 'One'.\n";

	// The same disc in two drives: both named, both renamed.
	mount_volume(fEnvironment, "Audio CD", 0x66, 1);
	mount_volume(fEnvironment, "Audio CD 2", 0x66, 1);
	WriteRecordFile(0x66, "Artist / Album\nOne\n");
	EXPECT_EQ(Rename(0x66), 0);
	// One volume is finished, tracks included, before the next is relabelled. The second finds the
	// plain name taken and gets " 2".
	EXPECT_EQ(ConsoleText(), relabeled + renamed + second + renamed);

	// Handled again: each keeps its name and its renamed tracks.
	std::string before = ConsoleText();
	EXPECT_EQ(Rename(0x66), 0);
	// A volume's own name does not count as taken by another, so the second stays at 2 instead of
	// moving to 3. No rename lines appear, as the tracks have their names.
	EXPECT_EQ(ConsoleText().substr(before.size()), relabeled + second);

	// Another disc of the same title takes the next number.
	mount_volume(fEnvironment, "Audio CD", 0x77, 1);
	WriteRecordFile(0x77, "Artist / Album\nOne\n");
	before = ConsoleText();
	EXPECT_EQ(Rename(0x77), 0);
	// The first two names belong to the volumes of the other disc, so 3 is the first free one.
	// Those volumes have another id and print nothing.
	EXPECT_EQ(ConsoleText().substr(before.size()),
		"Relabeled disc to 'Artist - Album 3'.\n" + renamed);
	EXPECT_EQ(folder_names(Volumes()),
		(std::set<std::string>{"Artist - Album", "Artist - Album 2",
			"Artist - Album 3"}));
	for (const char* volume :
		{"Artist - Album", "Artist - Album 2", "Artist - Album 3"}) {
		EXPECT_EQ(folder_names(Volumes() + "/" + volume + "/cdda"),
			(std::set<std::string>{"One"}))
			<< volume;
	}

	// A title of a name's whole length is cut for its number.
	std::string longTitle(255, 'x');
	// Two volumes share the title of 255 bytes. The first takes it whole; with " 2" it would be
	// 257 bytes, so the second keeps 253 of them.
	mount_volume(fEnvironment, "Audio CD", 0x88, 1);
	mount_volume(fEnvironment, "Audio CD 2", 0x88, 1);
	WriteRecordFile(0x88, longTitle + "\nOne\n");
	EXPECT_EQ(Rename(0x88), 0);
	EXPECT_EQ(folder_names(Volumes()).count(longTitle), 1u);
	EXPECT_EQ(folder_names(Volumes()).count(longTitle.substr(0, 253) + " 2"),
		1u);
}


TEST_F(TrackRenamingTest, AnswersWhatTheToDoFileNeeds)
{
	Watchdog watchdog(30);
	// No volume carries the id: done.
	mount_volume(fEnvironment, "Audio CD", 0x33, 1);
	EXPECT_EQ(Rename(0x44), 0);

	// The record file is missing for a matching volume: not done, silently.
	EXPECT_EQ(Rename(0x33), -1);
	// Neither call printed anything. A relabel line here would mean that the disc was touched
	// before its record was read.
	EXPECT_EQ(ConsoleText(), "");

	// More titles than tracks, handled again: the disc keeps its name, the
	// renamed track counts as done, and the missing one fails it again.
	WriteRecordFile(0x33, "Artist / Album\nOne\nTwo\n");
	// The first run renames Track 01 to "One" and then fails for want of a Track 02.
	EXPECT_NE(Rename(0x33), 0);
	std::string before = ConsoleText();
	EXPECT_NE(Rename(0x33), 0);
	EXPECT_EQ(folder_names(Volumes() + "/Artist - Album/cdda"),
		(std::set<std::string>{"One"}));
	EXPECT_EQ(ConsoleText().substr(before.size()),
		"Relabeled disc to 'Artist - Album'.\n"
		"'Track 02' doesn't exist, but was expected!\n"
		"Path was: '"
			+ Volumes() + "/Artist - Album/cdda'\n");
}


TEST_F(TrackRenamingTest, NamesFromTitlesWithoutAnArtistOrLongerThanALine)
{
	Watchdog watchdog(30);
	// A title without '/' is both artist and album; nothing after the '/'
	// is an empty album. A title longer than a line buffer is kept whole
	// until the name is cut to a name's length.
	const std::string longTitle(2000, 'x');
	// With an empty album, "%a - %b - %t" leaves both separators standing, so "Artist -  - One"
	// has two blanks in a row.
	struct {
		std::string disc;
		std::string track;
		const char* format;
		std::string volume;
		std::string name;
	} cases[] = {
		{"No Slash", "One", "%a - %b - %t", "No Slash",
			"No Slash - No Slash - One"},
		{"Artist /", "One", "%a - %b - %t", "Artist -", "Artist -  - One"},
		{"A / B", longTitle, "%t", "A - B", longTitle.substr(0, 255)},
	};
	// Each case has an id of its own, so the volumes of earlier cases can stay mounted without
	// matching.
	uint32 discId = 0x100;
	for (const auto& test : cases) {
		mount_volume(fEnvironment, "Audio CD", discId, 1);
		WriteRecordFile(discId, test.disc + "\n" + test.track + "\n");
		fSettings->SetString(kFileNameFormatKey, test.format);
		EXPECT_EQ(Rename(discId), 0) << test.disc;
		EXPECT_EQ(folder_names(Volumes() + "/" + test.volume + "/cdda"),
			(std::set<std::string>{test.name}))
			<< test.disc;
		discId++;
	}
}


TEST_F(TrackRenamingTest, CutsNamesThatAreTooLong)
{
	Watchdog watchdog(30);
	mount_volume(fEnvironment, "Audio CD", 0x55, 1);
	// 150 characters of two bytes are 300 bytes, over the limit for the volume and for the track.
	std::string longTitle;
	for (int i = 0; i < 150; i++)
		longTitle += "\xc3\xa9";
	WriteRecordFile(0x55, longTitle + "\n" + longTitle + "x\n");
	fSettings->SetString(kFileNameFormatKey, "%t");

	EXPECT_EQ(Rename(0x55), 0);
	// 254 bytes are 127 whole characters. The "x" that ends the track title lies beyond the cut,
	// so the volume and the track end up with the same name.
	std::string cut = longTitle.substr(0, 254);
	EXPECT_EQ(folder_names(Volumes()), (std::set<std::string>{cut}));
	EXPECT_EQ(folder_names(Volumes() + "/" + cut + "/cdda"),
		(std::set<std::string>{cut}));
}
