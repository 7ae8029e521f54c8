#pragma once
// The web build's user folder: a folder of the page's in-memory file system kept in the
// browser's IndexedDB. The page reads it in before the app starts (app/web/pre.js); every save
// writes it through. A save the browser has not finished storing when the page closes is
// lost whole: the stored folder holds the files before it or after it, never a part.
namespace fw {

inline constexpr const char* kBrowserUserFolder = "/user";

// Stores the folder's present state in IndexedDB. While a store is under way, one more is
// queued, so the last save always reaches the browser. Each store that finishes is told to
// finishLaterWrite (later_writes.h), failures with their reason.
void persistBrowserStorage();

}  // namespace fw
