#pragma once

#include <cstdint>
#include <string>

namespace tavix {

class CoreObject;

// The fs file transfers, through the current context's network manager. Failures found before a
// request starts reach the callback at once as "onError" with a text; the task ids are those of
// Network::request (for abortNetworkTask), -1 when nothing started.
namespace FsTransfers {

// A GET into `filePath` (a user path) or, when it is empty, into a fresh temporary file.
// "onSuccess"(local file, script path). With `checkStatus` (loadFileWithSrc) only a 200 succeeds
// and every other outcome, an abort among them, is an "onError".
int32_t startFileDownload(const std::string& url, const std::string& filePath, const std::string& headersJson,
                          CoreObject* callback, bool checkStatus);
// A sub-package by the last segment of its URL: a mounted or bundled file of that name, one
// already downloaded into the subpacks root, or a download there. "onSuccess"(path).
void downloadSubpack(const std::string& url, CoreObject* callback);
// A multipart POST of the file under `fieldName` with the form data members as fields;
// "onSuccess"(response text, or an ArrayBuffer for a binary response).
int32_t uploadFile(const std::string& url, const std::string& filePath, const std::string& fieldName,
                   const std::string& headersJson, const std::string& formDataJson, CoreObject* callback);
// A local file when there is one (a package entry as its own text, or extracted to disk with
// `extract`), else a download into a temporary file that must answer 200.
void loadFileWithSrc(const std::string& source, CoreObject* callback, bool extract);

}  // namespace FsTransfers

}  // namespace tavix
