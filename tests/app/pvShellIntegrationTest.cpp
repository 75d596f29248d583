/*
 * Checks how file types and browse entries are taken over and given back, through the same
 * pvShellIntegration on two kinds of registry. MemoryShell uses a plain key store and looks at
 * exact keys and values. DesktopShell lets pvDesktopRegistry turn those keys into the files of a
 * Linux desktop in a temporary home and looks at their text. In both, a takeover remembers the
 * previous owner, and giving up restores it if it still exists.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/pvDesktopRegistry.h"
#include "app/pvMemoryRegistry.h"
#include "app/pvShellIntegration.h"
#include "support/pvTempDir.h"

namespace {

const char* const kCommand = "\"/opt/pv/bin/pictova\" \"%1\"";
const char* const kExe = "\"/opt/pv/bin/pictova\"";
// The remembered types lie below our own type's key, so deleting "HKCR\\Pictova" deletes them as
// well. Extensions have to be restored before that key goes.
const wxString kBackup = "HKCR\\Pictova\\Backup";

// The types to fall back on when the remembered one is missing or gone. Extensions left out here,
// such as ".pcx" and ".gif", have no fallback, and some tests rely on that.
std::map<wxString, wxString> DefaultTypes() {
  return {{".bmp", "Paint.Picture"}, {".jpg", "jpegfile"}, {".png", "pngfile"}};
}

class MemoryShell : public testing::Test {
 protected:
  pvMemoryRegistry registry;
  pvShellIntegration shell{registry, kCommand, kExe, DefaultTypes(), "Browse with Pictova"};

  wxString Value(const wxString& key, const wxString& name = wxString()) {
    wxString value;
    // The marker keeps a missing value apart from one that exists but is empty.
    return registry.ReadValue(key, name, &value) ? value : wxString("<none>");
  }
};

TEST_F(MemoryShell, TakingOverRemembersThePreviousTypeAndGivingUpRestoresIt) {
  // Without this key "jpegfile" would count as a vanished type, and giving up would not restore it
  // from the backup.
  registry.WriteValue("HKCR\\jpegfile", "", "JPEG picture");
  registry.WriteValue("HKCR\\.jpg", "", "jpegfile");
  shell.RegisterApplication(true);
  // The extension is given once without and later with its dot, and both forms must reach the same
  // "HKCR\\.jpg" key.
  shell.Associate("jpg", true);
  EXPECT_TRUE(shell.IsAssociated(".jpg"));
  EXPECT_EQ(Value("HKCR\\.jpg"), "Pictova");
  EXPECT_EQ(Value(kBackup, ".jpg"), "jpegfile");
  EXPECT_EQ(Value("HKCR\\Pictova\\shell\\open\\command"), kCommand);
  EXPECT_EQ(Value("HKCR\\Pictova\\DefaultIcon"), wxString(kExe) + ",0");

  // Associating again must not remember our own type as the previous one.
  shell.Associate(".jpg", true);
  EXPECT_EQ(Value(kBackup, ".jpg"), "jpegfile");

  shell.Associate(".jpg", false);
  EXPECT_EQ(Value("HKCR\\.jpg"), "jpegfile");
  EXPECT_FALSE(registry.HasValue(kBackup, ".jpg"));
}

TEST_F(MemoryShell, GivingUpFallsBackToTheDefaultTableOrDeletesTheExtension) {
  struct Case {
    const char* ext;
    const char* before;  // nullptr: no key before
    const char* after;   // nullptr: key deleted
  } cases[] = {
      {".png", "gonefile", "pngfile"},  // the remembered type no longer exists
      {".pcx", nullptr, nullptr},       // no previous type, no default type
      {".bmp", nullptr, "Paint.Picture"},
  };
  shell.RegisterApplication(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    // This writes just the extension's value. No key for "gonefile" is created, so ".png" cannot
    // go back to it and takes "pngfile" from the default table.
    if (c.before) registry.WriteValue(wxString("HKCR\\") + c.ext, "", c.before);
    shell.Associate(c.ext, true);
    ASSERT_TRUE(shell.IsAssociated(c.ext));
    shell.Associate(c.ext, false);
    EXPECT_FALSE(shell.IsAssociated(c.ext));
    if (c.after)
      EXPECT_EQ(Value(wxString("HKCR\\") + c.ext), c.after);
    else
      EXPECT_FALSE(registry.KeyExists(wxString("HKCR\\") + c.ext));
  }
}

TEST_F(MemoryShell, TakingOverRemovesTheUsersOwnChoice) {
  const wxString choice =
      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.gif";
  // The choice sits in a subkey, yet the whole ".gif" key above it has to disappear. A UserChoice
  // left behind would take precedence over the type we set.
  registry.WriteValue(choice + "\\UserChoice", "Progid", "other");
  shell.Associate("gif", true);
  EXPECT_FALSE(registry.KeyExists(choice));
  EXPECT_FALSE(registry.KeyExists(choice + "\\UserChoice"));
}

TEST_F(MemoryShell, CancelledBrowseDialogLeavesExactlyTheEntriesThatExisted) {
  shell.SetBrowseEntries({pvShellIntegration::kDriveEntry, pvShellIntegration::kFileEntry});
  const auto before = registry.Keys();
  // Setting the entries returns those that were there before. Keeping that list is what makes
  // Cancel possible, since writing it back undoes the removal.
  const std::vector<int> current = shell.SetBrowseEntries({});
  EXPECT_EQ(current, (std::vector<int>{0, 2}));
  EXPECT_FALSE(registry.KeyExists(pvShellIntegration::BrowseKey(0)));
  shell.SetBrowseEntries(current);  // Cancel
  EXPECT_EQ(registry.Keys(), before);
  EXPECT_EQ(Value("HKCR\\Drive\\shell\\Pictova"), "Browse with Pictova");
  EXPECT_EQ(Value("HKCR\\*\\shell\\Pictova\\command"), kCommand);
}

TEST_F(MemoryShell, UncheckingEverythingRestoresAllTypesBeforeOursGoes) {
  registry.WriteValue("HKCR\\jpegfile", "", "x");
  registry.WriteValue("HKCR\\giffile", "", "x");
  registry.WriteValue("HKCR\\.jpg", "", "jpegfile");
  registry.WriteValue("HKCR\\.gif", "", "giffile");
  // The repeated "*.jpg" is dropped and the rest sorted, so the order is bmp, gif, jpg.
  const wxArrayString patterns = pvShellIntegration::PatternsOf("Pictures|*.jpg;*.gif;*.jpg;*.bmp");
  ASSERT_EQ(patterns.size(), 3u);
  EXPECT_EQ(patterns[0], "*.bmp");
  EXPECT_EQ(patterns[2], "*.jpg");
  // The flags go by position in `patterns`: false for bmp, true for gif and jpg.
  shell.ApplyAssociations(patterns, {false, true, true});
  EXPECT_TRUE(shell.IsAssociated(".gif"));
  EXPECT_FALSE(shell.IsAssociated(".bmp"));
  // Clearing the last extensions also removes our type together with the backup below it. The old
  // types can appear in the next checks only if they were read from there first.
  shell.ApplyAssociations(patterns, {false, false, false});
  EXPECT_EQ(Value("HKCR\\.jpg"), "jpegfile");
  EXPECT_EQ(Value("HKCR\\.gif"), "giffile");
  EXPECT_FALSE(registry.KeyExists("HKCR\\Pictova"));
}

TEST_F(MemoryShell, UnregisterKeepsOurTypeWhileAnExtensionIsStillOurs) {
  wxArrayString all;
  all.push_back("jpg");
  all.push_back("png");
  shell.Register(all);
  wxArrayString one;
  one.push_back("jpg");
  // The second list names the extensions to look through for remaining ones. After "jpg" is given
  // up, "png" is still ours and needs the type, so the key stays.
  shell.Unregister(one, all);
  EXPECT_TRUE(registry.KeyExists("HKCR\\Pictova"));
  shell.Unregister(all, all);
  EXPECT_FALSE(registry.KeyExists("HKCR\\Pictova"));
}

// The desktop's own files in a temporary HOME.
class DesktopShell : public testing::Test {
 protected:
  // Must come before `registry`, which takes its paths from the environment when it is constructed
  // and would otherwise use the real home folder.
  pvTempHome home;
  pvDesktopRegistry registry = pvDesktopRegistry::FromEnvironment();
  pvShellIntegration shell{registry, kCommand, kExe, DefaultTypes(), "Browse with Pictova"};

  // A missing file reads as empty text, so a check that something is absent holds for a file that
  // was removed, too.
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& path, const std::string& text) {
    // Opening a stream does not create folders, and the temporary home may lack the ones on this
    // path.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    std::ofstream(path) << text;
  }
  std::string Apps() { return Read(registry.MimeAppsPath()); }
  // A desktop file under this id makes the application count as installed, which decides whether
  // it can get its types back.
  void InstallApplication(const std::string& id) {
    Write(std::string(home.DataHome().utf8_str()) + "/applications/" + id,
          "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n");
  }
  static wxArrayString List(std::initializer_list<const char*> items) {
    wxArrayString list;
    for (const char* item : items) list.push_back(item);
    return list;
  }
};

TEST_F(DesktopShell, RegTakesThePictureTypesOverAndUnregGivesThemBack) {
  InstallApplication("other.desktop");
  // The comment and the text/plain line have nothing to do with pictures. They are here to show
  // that rewriting the file keeps what the user put there.
  Write(registry.MimeAppsPath(),
        "# mine\n[Default Applications]\nimage/jpeg=other.desktop;\ntext/plain=edit.desktop;\n");
  // "jpg" and "jpeg" share the type image/jpeg, so the second one meets a default that is already
  // ours and must not remember it as the previous owner.
  const wxArrayString exts = List({"jpg", "jpeg", "png"});
  shell.Register(exts);
  const std::string taken = Apps();
  EXPECT_NE(taken.find("image/jpeg=pictova.desktop;"), std::string::npos) << taken;
  EXPECT_NE(taken.find("image/png=pictova.desktop;"), std::string::npos) << taken;
  EXPECT_NE(taken.find("text/plain=edit.desktop;"), std::string::npos) << taken;
  const std::string entry = Read(registry.DesktopFilePath());
  // The command's quotes are gone and "%1" has become "%f", the placeholder for a file in desktop
  // entries.
  EXPECT_NE(entry.find("Exec=/opt/pv/bin/pictova %f"), std::string::npos) << entry;
  EXPECT_NE(entry.find("image/jpeg;"), std::string::npos) << entry;
  EXPECT_NE(Read(registry.StorePath()).find(".jpg=other.desktop"), std::string::npos);

  shell.Register(exts);  // twice changes nothing more
  // Comparing the whole text also catches duplicate lines or sections that a search for single
  // entries would miss.
  EXPECT_EQ(Apps(), taken);

  shell.Unregister(exts, exts);
  const std::string back = Apps();
  EXPECT_NE(back.find("# mine"), std::string::npos) << back;
  EXPECT_NE(back.find("image/jpeg=other.desktop;"), std::string::npos) << back;
  EXPECT_EQ(back.find("image/png"), std::string::npos) << back;  // no previous type
  EXPECT_EQ(back.find("pictova"), std::string::npos) << back;
  EXPECT_FALSE(wxFileName::FileExists(registry.DesktopFilePath()));
  shell.Unregister(exts, exts);
  EXPECT_EQ(Apps(), back);
}

TEST_F(DesktopShell, APreviousDefaultWhoseApplicationIsGoneLeavesTheSystemsChoice) {
  InstallApplication("gone.desktop");
  Write(registry.MimeAppsPath(), "[Default Applications]\nimage/gif=gone.desktop;\n");
  shell.Register(List({"gif"}));
  EXPECT_NE(Apps().find("image/gif=pictova.desktop;"), std::string::npos);
  // The application disappears after its id was remembered. Restoring it would leave a default
  // that cannot be started, and ".gif" has no fallback, so the line is dropped and the system
  // decides.
  wxRemoveFile(home.DataHome() + "/applications/gone.desktop");
  shell.Unregister(List({"gif"}), List({"gif"}));
  EXPECT_EQ(Apps().find("image/gif"), std::string::npos) << Apps();
}

TEST_F(DesktopShell, FolderEntryIsAnAddedAssociationAndFileManagerEntries) {
  shell.RegisterApplication(true);
  shell.SetBrowseEntries({pvShellIntegration::kFolderEntry});
  const std::string data(home.DataHome().utf8_str());
  EXPECT_NE(Apps().find("inode/directory=pictova.desktop;"), std::string::npos) << Apps();
  // Pictova is merely offered for folders. A default entry would make it open them in place of the
  // file manager.
  EXPECT_EQ(Apps().find("[Default Applications]"), std::string::npos) << Apps();
  const std::string nemo = Read(data + "/nemo/actions/pictova-browse-directory.nemo_action");
  EXPECT_NE(nemo.find("Name=Browse with Pictova"), std::string::npos) << nemo;
  EXPECT_NE(nemo.find("Extensions=dir;"), std::string::npos) << nemo;
  EXPECT_NE(
      Read(data + "/kio/servicemenus/pictova-browse-directory.desktop").find("inode/directory"),
      std::string::npos);
  const std::string script = data + "/nautilus/scripts/Browse with Pictova";
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  // Nautilus offers just those files of its scripts folder that are executable.
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  EXPECT_EQ(shell.SetBrowseEntries({}), std::vector<int>{pvShellIntegration::kFolderEntry});
  EXPECT_EQ(Apps().find("pictova"), std::string::npos) << Apps();
  EXPECT_NE(::stat(script.c_str(), &info), 0);
  EXPECT_FALSE(wxFileName::FileExists(data + "/nemo/actions/pictova-browse-directory.nemo_action"));
}

TEST_F(DesktopShell, TakingOverTakesPictovaOutOfTheUsersRemovedAssociations) {
  // An application listed here is hidden for the type, so a new default would contradict it. Our
  // id has to go from the list while x.desktop stays.
  Write(registry.MimeAppsPath(), "[Removed Associations]\nimage/bmp=pictova.desktop;x.desktop;\n");
  shell.RegisterApplication(true);
  shell.Associate("bmp", true);
  EXPECT_NE(Apps().find("image/bmp=x.desktop;"), std::string::npos) << Apps();
  EXPECT_NE(Apps().find("image/bmp=pictova.desktop;"), std::string::npos) << Apps();
}

}  // namespace
