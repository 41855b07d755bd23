/*
 * Checks volumes where CDs are plain folders inside one volumes folder, listed after a boot
 * volume. The fixture makes two such folders in a fixed order, each with a track file and an id
 * attribute on its root. The tests list them with a fresh roster and reach them through BVolume,
 * nodes, refs and device numbers. Mounting, renaming and ejecting are played out by renaming
 * folders, partly through SetName() and partly behind the kit's back with rename(). The device
 * number is what identifies a volume across a change of name.
 */
#include <Directory.h>
#include <OS.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "HostInspect.h"
#include "TestEnvironment.h"


class VolumeTest : public EnvironmentTest {
protected:
	void SetUp() override
	{
		// MakeCD() builds its paths on fVolumes, so this has to come first.
		fVolumes = fEnvironment.DataHome() + "/volumes";
		MakeCD("Audio CD", 0x1a2b3c03);
		// Folder birth times can be as coarse as a clock tick: keep the
		// two mounts apart so that their order is the order they were made.
		// A pause cut short only comes sooner.
		(void)snooze(20000);
		MakeCD("Second CD", 0x0f0f0f0f);
	}

	// The id goes on the top folder, which is the root of the volume. A failed assertion leaves
	// just this helper and SetUp() carries on, but the test body is then not run.
	void MakeCD(const std::string& name, uint32 id)
	{
		make_folders(fVolumes + "/" + name + "/cdda");
		write_file(fVolumes + "/" + name + "/cdda/Track 01", "pcm");
		BNode root((fVolumes + "/" + name).c_str());
		ASSERT_EQ(4, root.WriteAttr("CD:cddbid", B_INT32_TYPE, 0, &id, 4));
	}

	// Makes one full pass with a new roster, so each call starts at the beginning and sees the
	// volumes as they are now. With the fixture's folders, index 0 is the boot volume, 1 is "Audio
	// CD" and 2 is "Second CD".
	std::vector<BVolume> Volumes()
	{
		std::vector<BVolume> volumes;
		BVolumeRoster roster;
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK)
			volumes.push_back(volume);
		return volumes;
	}

	static std::string Name(const BVolume& volume)
	{
		char name[B_FILE_NAME_LENGTH];
		EXPECT_EQ(B_OK, volume.GetName(name));
		return name;
	}

	std::string fVolumes;
};


TEST_F(VolumeTest, RosterListsTheBootVolumeThenTheCDs)
{
	std::vector<BVolume> volumes = Volumes();
	// Fatal, because the fixed indexes below need the boot volume and both CDs to be there.
	ASSERT_EQ(3u, volumes.size());

	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(B_OK, roster.GetBootVolume(&boot));
	EXPECT_TRUE(volumes[0] == boot);
	EXPECT_EQ("boot", Name(boot));
	EXPECT_FALSE(boot.IsRemovable());
	EXPECT_GT(boot.Capacity(), 0);

	EXPECT_EQ("Audio CD", Name(volumes[1]));
	EXPECT_EQ("Second CD", Name(volumes[2]));
	for (const BVolume& volume : volumes) {
		EXPECT_EQ(B_OK, volume.InitCheck());
		EXPECT_TRUE(volume.KnowsAttr());
		EXPECT_GE(volume.Device(), 0);
		// Node monitor messages carry the device as an int32.
		EXPECT_EQ(volume.Device(), (dev_t)(int32)volume.Device());
	}
	// The CDs are ordinary folders side by side, which the host would report under one device. The
	// numbers compared here therefore have to tell volumes apart by folder.
	EXPECT_NE(volumes[0].Device(), volumes[1].Device());
	EXPECT_NE(volumes[1].Device(), volumes[2].Device());
	EXPECT_TRUE(volumes[1].IsRemovable());

	// After the last one the roster says so until it is rewound.
	BVolume volume;
	// GetBootVolume() was called on this roster earlier and must not have moved its position, or
	// these three calls would run past the end.
	for (size_t i = 0; i < volumes.size(); i++)
		ASSERT_EQ(B_OK, roster.GetNextVolume(&volume));
	EXPECT_EQ(B_BAD_VALUE, roster.GetNextVolume(&volume));
	roster.Rewind();
	EXPECT_EQ(B_OK, roster.GetNextVolume(&volume));
	EXPECT_TRUE(volume == boot);
}


TEST_F(VolumeTest, NodesOfACDReportItsDevice)
{
	BVolume cd = Volumes()[1];
	BDirectory root;
	ASSERT_EQ(B_OK, cd.GetRootDirectory(&root));
	EXPECT_TRUE(root.IsRootDirectory());
	uint32 id = 0;
	EXPECT_EQ(4, root.ReadAttr("CD:cddbid", B_INT32_TYPE, 0, &id, 4));
	EXPECT_EQ(0x1a2b3c03u, id);

	node_ref nref;
	ASSERT_EQ(B_OK, root.GetNodeRef(&nref));
	EXPECT_EQ(cd.Device(), nref.device);

	// Opened by its host path, with no BVolume involved, the file must still be traced back to the
	// CD that holds it.
	BFile track((fVolumes + "/Audio CD/cdda/Track 01").c_str(), B_READ_ONLY);
	BVolume trackVolume;
	ASSERT_EQ(B_OK, track.GetVolume(&trackVolume));
	EXPECT_TRUE(trackVolume == cd);

	// Being inside a CD is not enough to be a root directory; "cdda" is one level too deep.
	BDirectory tracks(&root, "cdda");
	EXPECT_FALSE(tracks.IsRootDirectory());
	entry_ref ref;
	ASSERT_EQ(B_OK, tracks.GetNextRef(&ref));
	EXPECT_EQ(cd.Device(), ref.device);
	BEntry entry(&ref);
	EXPECT_TRUE(entry.Exists());

	// A volume begins at the CD's own folder. The folder that holds the CDs is still part of the
	// boot volume.
	BDirectory volumesFolder(fVolumes.c_str());
	node_ref folderRef;
	ASSERT_EQ(B_OK, volumesFolder.GetNodeRef(&folderRef));
	EXPECT_EQ(Volumes()[0].Device(), folderRef.device);
}


TEST_F(VolumeTest, SetNameRenamesTheFolderAndKeepsTheDevice)
{
	BVolume cd = Volumes()[1];
	dev_t device = cd.Device();
	BDirectory root;
	ASSERT_EQ(B_OK, cd.GetRootDirectory(&root));

	struct Case {
		const char* name;
		status_t status;
	};
	// These names are empty, contain a slash, mean the parent folder, or belong to the other CD.
	// The name is read again after each one, since a refusal must leave the folder as it was.
	const Case refused[] = {
		{"", B_BAD_VALUE},
		{"Artist/Album", B_BAD_VALUE},
		{"..", B_BAD_VALUE},
		{"Second CD", B_FILE_EXISTS},
	};
	for (const Case& test : refused) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(test.status, cd.SetName(test.name));
		EXPECT_EQ("Audio CD", Name(cd));
	}
	EXPECT_EQ(B_BAD_VALUE, cd.SetName(NULL));
	// Setting the name it already has succeeds and is not taken for a clash with an existing
	// folder.
	EXPECT_EQ(B_OK, cd.SetName("Audio CD"));

	ASSERT_EQ(B_OK, cd.SetName("Artist - Album"));
	EXPECT_EQ("Artist - Album", Name(cd));
	EXPECT_TRUE(path_exists(fVolumes + "/Artist - Album/cdda/Track 01"));
	EXPECT_FALSE(path_exists(fVolumes + "/Audio CD"));

	// Looking the volume up by its old device number shows that the number outlives the rename. It
	// also stays at index 1 in the listing, so a new name does not change its place.
	BVolume again(device);
	ASSERT_EQ(B_OK, again.InitCheck());
	EXPECT_EQ("Artist - Album", Name(again));
	std::vector<BVolume> volumes = Volumes();
	ASSERT_EQ(3u, volumes.size());
	EXPECT_EQ(device, volumes[1].Device());

	// A folder opened before the rename finds its new place.
	BEntry rootEntry;
	ASSERT_EQ(B_OK, root.GetEntry(&rootEntry));
	BPath mountPoint(&rootEntry);
	EXPECT_EQ(fVolumes + "/Artist - Album", mountPoint.Path());

	BVolume boot;
	// Without a boot volume the refusal below fails the test.
	(void)BVolumeRoster().GetBootVolume(&boot);
	EXPECT_EQ(B_NOT_ALLOWED, boot.SetName("other"));
}


TEST_F(VolumeTest, EjectedVolumesGoAway)
{
	BVolume cd = Volumes()[2];
	dev_t device = cd.Device();
	std::string ejected = fEnvironment.Path("ejected");
	// Moving the folder out of the volumes folder stands in for an eject. rename() works within
	// one file system, so the target has to be on the same one.
	ASSERT_EQ(0, rename((fVolumes + "/Second CD").c_str(), ejected.c_str()));
	EXPECT_EQ(2u, Volumes().size());
	// The two ways of holding on to a lost volume fail differently: a new object for the old
	// device number is never valid, while the object from before the eject reports a missing entry
	// once it is used.
	BVolume gone(device);
	EXPECT_EQ(B_BAD_VALUE, gone.InitCheck());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, cd.SetName("x"));
	EXPECT_FALSE(cd.KnowsAttr());
}


TEST_F(VolumeTest, TheVolumesFolderCanBeMovedAndMayLackAttributes)
{
	std::string elsewhere = fEnvironment.Path("elsewhere");
	make_folders(elsewhere + "/Other");
	// The new setting must take effect on the next pass within the running process. The fixture's
	// two CDs drop out, which leaves the boot volume and "Other".
	fEnvironment.Set("BE_VOLUMES_DIR", elsewhere);
	std::vector<BVolume> volumes = Volumes();
	ASSERT_EQ(2u, volumes.size());
	EXPECT_EQ("Other", Name(volumes[1]));

	// procfs takes no user attributes.
	fEnvironment.Set("BE_VOLUMES_DIR", "/proc/self");
	volumes = Volumes();
	// The loop checks a folder just when it is called "fd", so without this flag the test would
	// pass if that folder were not listed at all. It starts at 1 to skip the boot volume.
	bool sawFolder = false;
	for (size_t i = 1; i < volumes.size(); i++) {
		if (Name(volumes[i]) == "fd") {
			sawFolder = true;
			EXPECT_FALSE(volumes[i].KnowsAttr());
		}
	}
	EXPECT_TRUE(sawFolder);
}


TEST_F(VolumeTest, EveryPassSeesWhatOthersChangedInTheVolumesFolder)
{
	// Each change comes right after a pass, as another program (or the CD
	// file system) would make it: within the same tick of the folder's
	// clock, not through the kits.
	std::string outside = fEnvironment.Path("outside");
	make_folders(outside + "/Third CD/cdda");
	// The steps build on each other, so their order matters: names is the full listing after this
	// step and those before it. "Artist - Album" stays second after the rename because the order
	// follows when the folders were made, not their names.
	const struct {
		const char* what;
		std::string from;
		std::string to;
		std::vector<std::string> names;
	} steps[] = {
		{"mounted", outside + "/Third CD", fVolumes + "/Third CD",
			{"boot", "Audio CD", "Second CD", "Third CD"}},
		{"renamed", fVolumes + "/Audio CD", fVolumes + "/Artist - Album",
			{"boot", "Artist - Album", "Second CD", "Third CD"}},
		{"ejected", fVolumes + "/Second CD", outside + "/Second CD",
			{"boot", "Artist - Album", "Third CD"}},
	};
	// This pass comes before the first change so that anything remembered from a listing is
	// already in place and would show up as a stale result.
	Volumes();
	for (const auto& step : steps) {
		SCOPED_TRACE(step.what);
		ASSERT_EQ(0, rename(step.from.c_str(), step.to.c_str()));
		std::vector<std::string> names;
		for (const BVolume& volume : Volumes())
			names.push_back(Name(volume));
		EXPECT_EQ(step.names, names);
	}

	// A volume kept from before finds its root under the new name.
	BVolume renamed = Volumes()[1];
	BDirectory root;
	ASSERT_EQ(B_OK, renamed.GetRootDirectory(&root));
	BEntry entry;
	BPath path;
	ASSERT_EQ(B_OK, root.GetEntry(&entry));
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	// The root directory has to lead back to the path set by rename(), which the kit was never
	// told about.
	EXPECT_EQ(fVolumes + "/Artist - Album", path.Path());
}
