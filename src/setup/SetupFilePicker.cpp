/*
 * Turns filter text into the lines a file dialog lists, and completes a chosen path with a default
 * extension. PickerNameFilters builds its lines from the result of ParsePickerFilter, which cuts
 * the text with Split twice, first at "|" and then at ";". No state is kept between calls, so the
 * order of calls does not matter.
 */
#include "setup/SetupFilePicker.h"

namespace {

// Empty parts are kept, so a text without the separator, even an empty one, gives exactly one
// part. The parts are views into the caller's characters and must not outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::vector<PickerFilter> ParsePickerFilter(std::string_view text)
{
    // "||" ends the list.
    if (const size_t end = text.find("||"); end != std::string_view::npos)
        text = text.substr(0, end);
    std::vector<PickerFilter> filters;
    const std::vector<std::string_view> parts = Split(text, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        PickerFilter filter;
        filter.name = std::string(parts[i]);
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            while (!pattern.empty() && pattern.front() == ' ')
                pattern.remove_prefix(1);
            while (!pattern.empty() && pattern.back() == ' ')
                pattern.remove_suffix(1);
            if (!pattern.empty())
                filter.patterns.emplace_back(pattern);
        }
        if (!filter.name.empty() && !filter.patterns.empty())
            filters.push_back(std::move(filter));
    }
    return filters;
}

std::vector<std::string> PickerNameFilters(std::string_view text)
{
    std::vector<std::string> out;
    for (const PickerFilter& f : ParsePickerFilter(text)) {
        // Without a parenthesis find gives npos and the whole name is kept.
        std::string name = f.name.substr(0, f.name.find('('));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        std::string line = name + " (";
        for (size_t i = 0; i < f.patterns.size(); ++i) {
            if (i)
                line += ' ';
            line += f.patterns[i] == "*.*" ? "*" : f.patterns[i];
        }
        out.push_back(line + ")");
    }
    return out;
}

std::string WithDefaultExtension(const std::string& path, std::string_view defaultExtension)
{
    while (!defaultExtension.empty() && defaultExtension.front() == '.')
        defaultExtension.remove_prefix(1);
    if (path.empty() || defaultExtension.empty())
        return path;
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= path.size())
        return path;
    const size_t dot = path.find_last_of('.');
    // Only a dot after the first character of the name counts: "/a.b/show" and "/a.b/.show" both
    // get the extension, while "/a.b/show." is returned unchanged.
    if (dot != std::string::npos && dot > nameStart)
        return path;
    return path + "." + std::string(defaultExtension);
}
