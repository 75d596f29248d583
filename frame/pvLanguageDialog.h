#ifndef PV_FRAME_PVLANGUAGEDIALOG_H
#define PV_FRAME_PVLANGUAGEDIALOG_H

class pvFrame;

/// The "&Language" command: offers English and every language whose
/// catalogue lies in the program folder (pvLanguageList), with the language
/// in force preselected, and switches the whole interface to the one chosen.
/// When its catalogue cannot be loaded, says "Cannot find its mo file!" and
/// English stays in force. `frame` parents the dialogs and gives the icon;
/// it may be null. True when the chosen language is now in force; false when
/// the user cancelled or the catalogue was missing. GUI thread only.
bool pvChooseLanguage(pvFrame* frame);

#endif
