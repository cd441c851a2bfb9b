#include "command_line_options.h"

#include "leading_number.h"

#include "winapi/text.h"

#include <string_view>

namespace {

// Adds the non-zero numbers of a comma-separated list; a piece that does
// not start with a number reads as 0 and is dropped.
void AddItemIDs(std::u16string_view list, std::set<LONG>& ids) {
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        const std::u16string_view piece = list.substr(0, comma);
        if (const LONG id = glLeadingNumber(piece)) ids.insert(id);
        if (comma == std::u16string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

CommandLineOptions goParseCommandLine(CommandLine& line) {
    CommandLineOptions options;
    line.moNextToken();  // the program's path
    while (std::optional<std::u16string> token = line.moNextToken()) {
        std::u16string option;
        for (char16_t c : *token) option += winapi::ToLower(c);
        std::optional<std::u16string> argument = line.moNextToken();
        if (!argument) break;
        if (option == u"/v") {
            options.moVault = *argument;
        } else if (option == u"/itempath") {
            options.moItemPath = *argument;
        } else if (option == u"/f") {
            options.mlFolderID = glLeadingNumber(*argument);
        } else if (option == u"/i") {
            AddItemIDs(*argument, options.moItemIDs);
        }
        // Any other option's argument is read and dropped.
    }
    return options;
}
