#ifndef PV_WEBALBUM_PVXMLTEXT_H
#define PV_WEBALBUM_PVXMLTEXT_H

// Text put into the XML the web album client and pictova-albumd exchange;
// shared by both, so that what one side writes the other reads alike. Plain
// C++: the server does not link the toolkit.

#include <string>

/// `text` (UTF-8) with &, <, >, " and ' written as entities, fit for element
/// text and for attribute values in either kind of quotes.
std::string pvEscapeXml(const std::string& text);

#endif  // PV_WEBALBUM_PVXMLTEXT_H
