#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The JavaScript reference for web-app authors (docs/JAVASCRIPT.md), read in its fixed form,
// and its comparison with what a plugin object exposes.
//
// The form: a plugin's section starts at a heading "## Title: `mime/type`" and ends at the next
// "## " heading; "## Every plugin object" holds the members every object has. A section's
// version is its line "Version `x.y`". Its members are the rows of tables whose first column
// is headed "method", "property" or "event"; each row's first cell is the name in backticks,
// and a method has one row per form. Lines inside code blocks are not read.
namespace jsreference {

struct SMembers {
  std::map<std::string, int> methods;  // name -> number of forms (rows)
  std::set<std::string> properties;
  std::set<std::string> events;
};

struct SSection {
  std::string title;     // the heading's text after "## "
  std::string mimeType;  // as written; empty for the common section
  std::string version;
  int line = 0;  // the heading's line, from 1
  SMembers members;
};

struct SReference {
  bool hasCommon = false;
  SSection common;
  std::vector<SSection> plugins;
  // Places where the text leaves the form, one line each ("line 12: ...").
  std::vector<std::string> problems;
};

SReference parseReference(std::string const& text);

// What a plugin object was found to expose.
struct SExposed {
  SMembers members;
  std::string version;
};

// One line for each member that the object has and the reference does not list, that the
// reference lists and the object lacks, or whose number of forms differs, and for a differing
// version. The reference's side is the common section and the plugin's section together.
std::vector<std::string> describeDifferences(SSection const& common, SSection const& plugin,
                                             SExposed const& exposed);

// The MIME types of a plugin module's description ("type:extensions:description;...").
std::vector<std::string> mimeTypesOfDescription(std::string const& description);

std::string lowerCase(std::string text);

}  // namespace jsreference
