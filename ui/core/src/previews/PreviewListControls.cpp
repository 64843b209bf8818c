/*
 * Defines the MIME type string for floating previews in one place.
 */
#include "PreviewListControls.h"

const char* const PreviewListControls::kFloatingPreviewMimeType = "application/x-corvanta-floating-preview";
