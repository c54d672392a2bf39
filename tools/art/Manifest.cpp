/*
 * Turns one manifest entry into a job with its output name, template path, size and the values for
 * the template. ReadJob parses the file on each call, checks the entry and layers the variables
 * from several sources into one map, where later writes win. LoadJob wraps it so that JSON lookup
 * and type errors also name the manifest and picture.
 */
#include "Manifest.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace art {

namespace {

using nlohmann::json;

std::string AsText(const json& value, const std::string& what) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    // Fractions go through the JSON writer, which gives 0.5 as "0.5", where std::to_string would
    // give "0.500000".
    if (value.is_number()) return json(value).dump();
    throw std::runtime_error(what + " must be a string or a number");
}

void AddVars(Vars& vars, const json& object, const std::string& what) {
    // Null stands for an absent optional object, since callers pass json() as the default for
    // "defaults" and "set".
    if (object.is_null()) return;
    if (!object.is_object()) throw std::runtime_error(what + " must be an object");
    // Overwrites existing keys, so the order of calls decides which source wins.
    for (const auto& [key, value] : object.items()) vars[key] = AsText(value, what + "." + key);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // Continues behind the inserted text, so a replacement that contains the search text is not
    // expanded again. An empty search text would never finish.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

PictureJob ReadJob(const std::filesystem::path& manifest, std::size_t index, std::optional<std::size_t> row) {
    const std::string where = manifest.filename().string();
    std::ifstream in(manifest);
    if (!in) throw std::runtime_error("cannot open " + manifest.string());
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        // Covers syntax errors only; a missing key or wrong type further down is caught in
        // LoadJob.
        throw std::runtime_error(where + ": " + e.what());
    }
    const json& pictures = doc.at("pictures");
    // Indexing a const JSON array past its end is undefined, so the bound is checked first.
    if (index >= pictures.size()) throw std::runtime_error(where + ": no picture " + std::to_string(index));
    const json& entry = pictures[index];
    const std::string what = where + ": pictures[" + std::to_string(index) + "]";

    PictureJob job;
    job.name = entry.at("out").get<std::string>();
    // The template path is relative to the manifest's folder, not the working directory.
    job.svg = manifest.parent_path() / entry.at("svg").get<std::string>();
    const json& size = entry.at("size");
    if (!size.is_array() || size.size() != 2) throw std::runtime_error(what + ".size must be [width, height]");
    job.width = size[0].get<int>();
    job.height = size[1].get<int>();
    if (job.width <= 0 || job.height <= 0 || job.width > 4096 || job.height > 4096) {
        throw std::runtime_error(what + ".size is out of range");
    }

    // "palette": a table's rows as values of their own, suffixed by the row's n ({{base_3}}, {{ink_3}}), so a
    // picture that shows several bricks takes their colours from the one brick table.
    if (entry.contains("palette")) {
        const std::string table = entry["palette"].get<std::string>();
        const json& t = doc.at("tables").at(table);
        for (const auto& r : t.at("rows")) {
            // A fresh map per row keeps a value set by one row from leaking into the next; the row
            // then overrides the defaults.
            Vars row;
            AddVars(row, t.value("defaults", json()), where + ": tables." + table + ".defaults");
            AddVars(row, r, where + ": tables." + table + ".rows");
            const auto n = row.find("n");
            if (n == row.end()) throw std::runtime_error(where + ": rows of '" + table + "' need an \"n\"");
            for (const auto& [key, value] : row) {
                if (key != "n") job.vars[key + "_" + n->second] = value;
            }
        }
    }
    if (entry.contains("for_each")) {
        const std::string table = entry["for_each"].get<std::string>();
        const json& t = doc.at("tables").at(table);
        const json& rows = t.at("rows");
        // Also rejects a call that gives no row at all, since the picture can't be made without
        // one.
        if (!row || *row >= rows.size()) throw std::runtime_error(what + ": table '" + table + "' has no such row");
        // These three calls must stay in this order: a key in all of them ends with the row's
        // value, and one in the defaults and "set" with that of "set".
        AddVars(job.vars, t.value("defaults", json()), where + ": tables." + table + ".defaults");
        AddVars(job.vars, entry.value("set", json()), what + ".set");
        AddVars(job.vars, rows[*row], where + ": tables." + table + ".rows[" + std::to_string(*row) + "]");
        // Looked up after merging, so n may also come from the defaults or "set".
        const auto n = job.vars.find("n");
        if (n == job.vars.end()) throw std::runtime_error(where + ": rows of '" + table + "' need an \"n\"");
        // With n = 7, "Textures/brick_{n}" becomes "Textures/brick_7".
        job.name = ReplaceAll(job.name, "{n}", n->second);
    } else {
        // A row given for a picture without a table is an error and not silently ignored.
        if (row) throw std::runtime_error(what + " is not made per row");
        AddVars(job.vars, entry.value("set", json()), what + ".set");
    }
    // Written last so that no table or "set" value can replace the real size and name; the name
    // already has its n filled in.
    job.vars["width"] = std::to_string(job.width);
    job.vars["height"] = std::to_string(job.height);
    job.vars["name"] = job.name;
    return job;
}

}  // namespace

PictureJob LoadJob(const std::filesystem::path& manifest, std::size_t index, std::optional<std::size_t> row) {
    try {
        return ReadJob(manifest, index, row);
    } catch (const nlohmann::json::exception& e) {
        // A missing key or a wrong type: name the manifest and the picture, not only the library's words.
        throw std::runtime_error(manifest.filename().string() + ": pictures[" + std::to_string(index) +
                                 "]: " + e.what());
    }
}

}  // namespace art
