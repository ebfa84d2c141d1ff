#include "platform/FrameAttributes.h"

const wxVisualAttributes& FrameAttributes(const wxFrame& frame)
{
    // The frame's own lookup, not an override that would come back here.
    static const wxVisualAttributes attributes = frame.wxFrame::GetDefaultAttributes();
    return attributes;
}
