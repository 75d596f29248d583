#ifndef PV_ENGINE_PVFREEIMAGE_H
#define PV_ENGINE_PVFREEIMAGE_H

// Include FreeImage through this header only. FreeImage.h defines _WINDOWS_
// on every platform, which makes wx/defs.h look for its Windows headers when a
// wx header follows; undo that here.
#include <FreeImage.h>
#undef _WINDOWS_

/// FreeImage_GetFIFFromFilename for any thread: the library splits its
/// extension lists with strtok, whose hidden state two threads would share.
/// FIF_UNKNOWN when no format claims the name's extension.
FREE_IMAGE_FORMAT pvFormatFromFileName(const char* name);

#endif
