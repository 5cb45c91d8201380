// The names the application and its web pages share: the page functions
// that receive the application's answers (one per call builder of
// BridgeCommandNames) and the names of the commands the pages send. The
// pages' scripts use exactly these texts. Page functions live on the page's
// `lectra` object.
#pragma once

namespace app::bridge {

// The page object that holds the page functions: every answer the
// application runs in a page calls a function whose name begins with this.
inline constexpr char kPageFunctionPrefix[] = "lectra.";

// The script-message channel: the handler name the bridge script posts to
// and the keys of a message, a dictionary of texts. The command is
// required; a missing argument stands for kDefaultArgument; a third text
// makes it a two-text command. The token is the one the web view's bridge
// script carries: a message without it is not the bridge's.
inline constexpr char kBridgeHandlerName[] = "lectra";
inline constexpr char kCommandKey[] = "command";
inline constexpr char kArgumentKey[] = "argument";
inline constexpr char kThirdKey[] = "third";
inline constexpr char kTokenKey[] = "token";
inline constexpr char kDefaultArgument[] = "";

// Page functions, by the builder that calls them.
inline constexpr char kAnswer5[] = "lectra.answer5";                            // BuildCall5 ()
inline constexpr char kOnTransferProgress[] = "lectra.onTransferProgress";      // BuildCall6 (name, fraction, finished)
inline constexpr char kOnBook[] = "lectra.onBook";                              // BuildCall7 (one book's seven values)
inline constexpr char kOnBookList[] = "lectra.onBookList";                      // BuildCall8 (count, seven columns)
inline constexpr char kOnBookNumbers[] = "lectra.onBookNumbers";                // BuildCall9 (name, third decimal)
inline constexpr char kOnBookStatus[] = "lectra.onBookStatus";                  // BuildCall10 (name, state)
inline constexpr char kOnCommandUnavailable[] = "lectra.onCommandUnavailable";  // BuildCall11 (command name)
inline constexpr char kOnWifiStatus[] = "lectra.onWifiStatus";                  // BuildCall12 (yes or no)
inline constexpr char kOnServiceValue[] = "lectra.onServiceValue";              // BuildCall13 ()
inline constexpr char kOnFilePicked[] = "lectra.onFilePicked";                  // BuildCall14 (file value)
inline constexpr char kAnswer15[] = "lectra.answer15";                          // BuildCall15 (text)
inline constexpr char kAnswer16[] = "lectra.answer16";                          // BuildCall16 (text, number)
inline constexpr char kAnswer17[] = "lectra.answer17";                          // BuildCall17 ()
inline constexpr char kAnswer18[] = "lectra.answer18";                          // BuildCall18 ()
inline constexpr char kOnServiceNumber[] = "lectra.onServiceNumber";            // BuildCall19 (number)
inline constexpr char kAnswer20[] = "lectra.answer20";                          // BuildCall20 ()
inline constexpr char kAnswer21[] = "lectra.answer21";                          // BuildCall21 (value)
inline constexpr char kOnCommandError[] = "lectra.onCommandError";              // BuildCall22 (command name, message)

// Commands the pages send, each with one text; kStoreSetting takes two (a
// key and a value). ScriptBridge registers their handlers.
inline constexpr char kRunServiceB[] = "runServiceB";
inline constexpr char kStartCapture[] = "startCapture";
inline constexpr char kRunServiceA[] = "runServiceA";
inline constexpr char kDeleteBook[] = "deleteBook";
inline constexpr char kQueryServiceValue[] = "queryServiceValue";
inline constexpr char kQueryServiceNumber[] = "queryServiceNumber";
inline constexpr char kOpenBook[] = "openBook";
inline constexpr char kQueryBook[] = "queryBook";
inline constexpr char kQueryBookNumbers[] = "queryBookNumbers";
inline constexpr char kQueryBookStatus[] = "queryBookStatus";
inline constexpr char kQueryBookList[] = "queryBookList";
inline constexpr char kStoreIdentity[] = "storeIdentity";
inline constexpr char kQueryWifiStatus[] = "queryWifiStatus";
inline constexpr char kStoreSetting[] = "storeSetting";
// The two keys kStoreSetting takes: the first server's address and the
// upload server's address.
inline constexpr char kServerAddressKey[] = "serverAddress";
inline constexpr char kUploadAddressKey[] = "uploadAddress";
// The page's download of the web address it sends (ContentService::
// DownloadForPage), and the command a failed download's error call names.
inline constexpr char kDownload[] = "download";

}  // namespace app::bridge
