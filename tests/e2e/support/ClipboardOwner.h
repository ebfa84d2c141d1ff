#pragma once

#include "Process.h"

#include <string>

class XSession;

/// A program that holds the clipboard with formatted text: `html` as text/html next to `text` as
/// plain text (UTF8_STRING, STRING, TEXT, text/plain), the way a browser offers a copied
/// selection. It ends when another program takes the clipboard, or with this object.
class ClipboardOwner : public ChildProcess
{
public:
    /// Starts the owner and waits until it holds the clipboard.
    ClipboardOwner(const XSession& session, const std::string& text, const std::string& html);
};
