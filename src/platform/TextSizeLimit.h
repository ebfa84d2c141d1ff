#pragma once

#include <cstddef>
#include <functional>

class wxTextCtrl;
struct _GtkTextBuffer;

/// Keeps the text of a multi-line text control within a number of bytes of UTF-8: any insertion
/// that would pass it (a typed key, a drop, an input method's text) is refused whole. Knows at
/// every moment how many bytes the text takes, without reading it. Make it before anything else
/// that follows the control's insertions, so that those never see a refused one.
class TextSizeLimit
{
public:
    /// `refused` is called after each insertion it refused.
    TextSizeLimit(wxTextCtrl& text, std::size_t limit, std::function<void()> refused);
    ~TextSizeLimit();
    TextSizeLimit(const TextSizeLimit&) = delete;
    TextSizeLimit& operator=(const TextSizeLimit&) = delete;

    /// How many more bytes the text can take.
    std::size_t Room() const { return limit - size; }
    /// How many bytes the selected text takes.
    std::size_t SelectionSize() const;

private:
    struct Signals;

    _GtkTextBuffer* buffer;
    std::size_t limit;
    std::size_t size = 0;
    std::function<void()> refused;
    unsigned long insertHandler = 0;
    unsigned long deleteHandler = 0;
};
