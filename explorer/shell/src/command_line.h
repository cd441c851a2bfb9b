// CommandLine: the tokenizer of a raw command line ("prog" /v "{...}" ...):
// tokens are separated by spaces and tabs; a token that opens with a double
// quote runs to the next one (or the end) and keeps its blanks; any other
// token has double quotes trimmed from both of its ends. CommandLineOwn reads
// a given text instead of the process's own line.
#pragma once

#include "winapi/types.h"

#include <optional>
#include <string>

class CommandLine {
public:
    CommandLine() = default;
    virtual ~CommandLine() = default;
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The next token; none at the end of the text.
    std::optional<std::u16string> moNextToken();

protected:
    // The text the tokens are read from: the process's command line
    // (GetCommandLineW).
    virtual const WCHAR* mpoGetSource();

private:
    const WCHAR* mpoSource = nullptr;  // Not owned: mpoGetSource's, read at the first token.
    size_t mlPosition = 0;
};

class CommandLineOwn : public CommandLine {
public:
    // Not owned: `text` outlives the tokenizer.
    explicit CommandLineOwn(const WCHAR* text) : mpoText(text) {}

protected:
    const WCHAR* mpoGetSource() override { return mpoText; }

private:
    const WCHAR* mpoText;
};
