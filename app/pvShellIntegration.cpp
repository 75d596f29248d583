/*
 * Claims file extensions by pointing their HKCR keys at one shared file type, and adds shell menu
 * entries that run the same open command. The type an extension had before is saved under the file
 * type's own key, which ties the steps to an order: the file type is registered before extensions
 * are taken over, and removed only after they have been given back. Extensions pass through one
 * normalising step, so patterns such as "*.jpg" and plain extensions reach the same key.
 */
#include "app/pvShellIntegration.h"

#include <algorithm>

#include <wx/tokenzr.h>

const char* const pvShellIntegration::kFileType = "Pictova";

namespace {

const wxString kRoot = "HKCR\\";
const wxString kTypeKey = "HKCR\\Pictova";
// Lies beneath kTypeKey, so deleting the file type also deletes every remembered type.
const wxString kBackupKey = "HKCR\\Pictova\\Backup";
const wxString kOldApplicationKey = "HKCR\\Applications\\pictova.exe";
const wxString kUserChoiceRoot =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

}  // namespace

pvShellIntegration::pvShellIntegration(pvRegistry& registry, const wxString& openCommand,
                                       const wxString& quotedExe,
                                       const std::map<wxString, wxString>& defaultProgIds,
                                       const wxString& browseLabel)
    : registry(registry),
      openCommand(openCommand),
      quotedExe(quotedExe),
      defaultProgIds(defaultProgIds),
      browseLabel(browseLabel) {}

std::map<wxString, wxString> pvShellIntegration::DefaultProgIds() {
  return {{".bmp", "Paint.Picture"},    {".gif", "giffile"},
          {".ico", "icofile"},          {".jpg", "jpegfile"},
          {".jpeg", "jpegfile"},        {".jpe", "jpegfile"},
          {".png", "pngfile"},          {".tiff", "TIFImage.Document"},
          {".tif", "TIFImage.Document"}};
}

// "*.jpg" loses its star and "jpg" gains a dot; "*" alone becomes empty, which Associate and
// IsAssociated treat as no extension. Letter case is kept.
wxString pvShellIntegration::NormalExtension(const wxString& extension) {
  wxString text = extension;
  if (text.StartsWith("*")) text = text.AfterFirst('*');
  if (text.empty()) return text;
  return text.StartsWith(".") ? text : "." + text;
}

// The parents stand in the order of the entry enum; "*" is the shell's key for files of any type.
// An index outside 0 to 2 gives an empty key, which SetBrowseEntries skips.
wxString pvShellIntegration::BrowseKey(int index) {
  static const char* const kParents[kEntryCount] = {"Drive", "Directory", "*"};
  if (index < 0 || index >= kEntryCount) return wxString();
  return kRoot + kParents[index] + "\\shell\\Pictova";
}

// "Images|*.png;*.jpg;*.png" gives "*.jpg", "*.png". Duplicates are compared with case, so "*.JPG"
// and "*.jpg" both stay.
wxArrayString pvShellIntegration::PatternsOf(const wxString& wildcard) {
  wxArrayString patterns;
  if (!wildcard.Contains("|")) return patterns;
  wxStringTokenizer parts(wildcard.AfterFirst('|'), ";", wxTOKEN_STRTOK);
  while (parts.HasMoreTokens()) {
    const wxString pattern = parts.GetNextToken();
    if (patterns.Index(pattern, true) == wxNOT_FOUND) patterns.push_back(pattern);
  }
  patterns.Sort();
  return patterns;
}

bool pvShellIntegration::IsAssociated(const wxString& extension) const {
  const wxString ext = NormalExtension(extension);
  wxString type;
  return !ext.empty() && registry.KeyExists(kRoot + ext) &&
         registry.ReadValue(kRoot + ext, wxString(), &type) && type == kFileType;
}

void pvShellIntegration::Associate(const wxString& extension, bool on) {
  const wxString ext = NormalExtension(extension);
  // Besides saving work, this keeps a second takeover from recording "Pictova" as the previous
  // type, which would overwrite the one to restore.
  if (ext.empty() || IsAssociated(ext) == on) return;
  const wxString key = kRoot + ext;
  if (on) {
    wxString previous;
    if (registry.KeyExists(key)) {
      if (registry.ReadValue(key, wxString(), &previous))
        registry.WriteValue(kBackupKey, ext, previous);
    } else {
      registry.CreateKey(key);
    }
    registry.WriteValue(key, wxString(), kFileType);
    // An earlier choice of the user's own would otherwise still win.
    if (registry.KeyExists(kUserChoiceRoot + ext)) registry.DeleteKeyTree(kUserChoiceRoot + ext);
    return;
  }
  if (!registry.KeyExists(key)) {
    if (registry.HasValue(kBackupKey, ext)) registry.DeleteValue(kBackupKey, ext);
    return;
  }
  wxString previous;
  // A remembered type is restored only while its own key still exists; otherwise the extension
  // would name a type the shell can't find. The backup value is dropped once it has been used.
  if (registry.ReadValue(kBackupKey, ext, &previous) && !previous.empty() &&
      registry.KeyExists(kRoot + previous)) {
    registry.WriteValue(key, wxString(), previous);
    registry.DeleteValue(kBackupKey, ext);
    return;
  }
  // Table keys are lower-case, so ".JPG" is looked up as ".jpg". An extension without an entry
  // loses its whole key, not just its type value.
  const auto fallback = defaultProgIds.find(ext.Lower());
  if (fallback != defaultProgIds.end() && !fallback->second.empty())
    registry.WriteValue(key, wxString(), fallback->second);
  else
    registry.DeleteKeyTree(key);
}

void pvShellIntegration::RegisterApplication(bool on) {
  if (!on) {
    if (registry.KeyExists(kTypeKey)) registry.DeleteKeyTree(kTypeKey);
    return;
  }
  if (registry.KeyExists(kOldApplicationKey)) registry.DeleteKeyTree(kOldApplicationKey);
  if (!registry.KeyExists(kTypeKey)) registry.CreateKey(kTypeKey);
  registry.WriteValue(kTypeKey, wxString(), kFileType);
  const wxString command = kTypeKey + "\\shell\\open\\command";
  if (!registry.KeyExists(command)) registry.CreateKey(command);
  registry.WriteValue(command, wxString(), openCommand);
  const wxString icon = kTypeKey + "\\DefaultIcon";
  if (!registry.KeyExists(icon)) registry.CreateKey(icon);
  // The ",0" selects the first icon inside the executable.
  registry.WriteValue(icon, wxString(), quotedExe + ",0");
  if (!registry.KeyExists(kBackupKey)) registry.CreateKey(kBackupKey);
}

// An empty list switches to deleting, and only then does the result hold indices. A non-empty list
// adds or refreshes the named entries but leaves the others in place, so a caller replacing the
// selection must clear it first.
std::vector<int> pvShellIntegration::SetBrowseEntries(const std::vector<int>& entries) {
  std::vector<int> existed;
  if (entries.empty()) {
    for (int index = 0; index < kEntryCount; ++index) {
      const wxString key = BrowseKey(index);
      if (!registry.KeyExists(key)) continue;
      existed.push_back(index);
      registry.DeleteKeyTree(key);
    }
    return existed;
  }
  for (int index : entries) {
    const wxString key = BrowseKey(index);
    if (key.empty()) continue;
    if (!registry.KeyExists(key)) registry.CreateKey(key);
    registry.WriteValue(key, wxString(), browseLabel);
    if (!registry.KeyExists(key + "\\command")) registry.CreateKey(key + "\\command");
    registry.WriteValue(key + "\\command", wxString(), openCommand);
  }
  return existed;
}

void pvShellIntegration::Register(const wxArrayString& extensions) {
  RegisterApplication(true);
  for (const wxString& extension : extensions)
    if (!IsAssociated(extension)) Associate(extension, true);
}

void pvShellIntegration::Unregister(const wxArrayString& extensions,
                                    const wxArrayString& supported) {
  for (const wxString& extension : extensions)
    if (IsAssociated(extension)) Associate(extension, false);
  // Checked after the loop, against the full supported list: giving up ".jpg" while ".png" is
  // still associated keeps the file type that ".png" names.
  const bool anyLeft = std::any_of(supported.begin(), supported.end(),
                                   [this](const wxString& ext) { return IsAssociated(ext); });
  if (!anyLeft) RegisterApplication(false);
}

void pvShellIntegration::ApplyAssociations(const wxArrayString& patterns,
                                           const std::vector<bool>& checked) {
  const bool any = std::find(checked.begin(), checked.end(), true) != checked.end();
  if (any) RegisterApplication(true);
  // Patterns beyond the end of checked count as unticked. With none ticked, the file type must
  // outlast this loop, since Associate reads the remembered types stored beneath it.
  for (size_t i = 0; i < patterns.size(); ++i)
    Associate(patterns[i], i < checked.size() && checked[i]);
  if (!any) RegisterApplication(false);
}
