#ifndef PV_ENGINE_PVFREEIMAGE_H
#define PV_ENGINE_PVFREEIMAGE_H

// Include FreeImage through this header only. FreeImage.h defines _WINDOWS_
// on every platform, which makes wx/defs.h look for its Windows headers when a
// wx header follows; undo that here.
#include <FreeImage.h>
#undef _WINDOWS_

#endif
