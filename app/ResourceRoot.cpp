/*
 * Picks the resource folder by testing two candidates in order, the build layout ahead of the
 * installed one.
 */
#include "app/ResourceRoot.h"

#include <system_error>

std::filesystem::path FindResourceRoot(const std::filesystem::path& programDir) {
    const std::filesystem::path beside = programDir / "res";
    const std::filesystem::path installed = (programDir / ".." / "share" / "vantle-puzzle").lexically_normal();
    for (const std::filesystem::path& folder : {beside, installed}) {
        // A folder that cannot be examined counts as absent instead of throwing.
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) return folder;
    }
    return beside;
}
