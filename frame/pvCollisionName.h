#ifndef PV_FRAME_PVCOLLISIONNAME_H
#define PV_FRAME_PVCOLLISIONNAME_H

#include <string>

/// The name a copied or moved item takes when `name` is already used in the
/// destination folder: attempt 1 is the name itself, attempt n (n >= 2)
/// "stem (n).ext" for a file and "name (n)" for a folder, the way desktop
/// file managers number copies. A file's extension is what follows its last
/// dot, unless that dot starts the name (".profile" has none). Names are the
/// file system's bytes, so any encoding passes through unchanged.
std::string pvCollisionName(const std::string& name, int attempt, bool isFolder);

#endif
