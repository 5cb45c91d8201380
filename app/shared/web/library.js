// The library page: lists the books of the library with their covers and
// how far each was read, opens one ("openBook"), shows one's details
// ("queryBook", "queryBookStatus", "queryBookNumbers"), deletes one
// ("deleteBook", after a second tap), shows whether the device is on Wi-Fi
// and opens the books transfer screen ("runServiceA"); its main menu, at
// the bar's end, opens the fonts transfer screen ("runServiceB"), the
// download of a book from the web address the reader enters ("download")
// and the settings: the reader's name ("storeIdentity") and the two server
// addresses ("storeSetting"), a picture chosen from a file
// ("startCapture"), and the downloaded books' size and their removal
// ("queryServiceNumber", "queryServiceValue"). It talks to the application
// only through lectra.send, which the application's bridge script adds to
// the page, and gets its answers as calls of the functions on the same
// lectra object. Every text from the application goes into the page as
// text, never as markup.
(function () {
  "use strict";
  var page = window.lectra || (window.lectra = {});
  var books = [];
  // Each book's reading progress (0 to 1) by name, as its reading screen
  // told it when it closed (the library tells it again after its list).
  var progress = {};
  var listed = false;
  var started = false;
  var confirmTime = 4000;
  // The settings fields the reader changed since they were last saved:
  // only those are sent.
  var changedSettings = {};
  var detailsOf = null;

  function byId(id) { return document.getElementById(id); }

  function send(command, argument, third) {
    if (typeof page.send !== "function") return;
    if (third === undefined) page.send(command, argument === undefined ? "" : argument);
    else page.send(command, argument, third);
  }

  function textAt(column, i) {
    var value = Array.isArray(column) ? column[i] : null;
    return typeof value === "string" ? value : "";
  }

  function say(id, text) {
    var element = byId(id);
    element.textContent = text;
    element.hidden = !text;
  }

  function showNotice(text) { say("notice", text); }

  function isWebAddress(text) { return /^https?:\/\/[^\s\/?#]+/i.test(text); }

  function coverOf(book) {
    if (book.cover) {
      var image = document.createElement("img");
      image.className = "cover";
      image.alt = "";
      image.src = "data:image/png;base64," + book.cover;
      return image;
    }
    var blank = document.createElement("div");
    blank.className = "cover cover-blank";
    blank.textContent = (book.title || book.name).charAt(0).toUpperCase();
    return blank;
  }

  // The first tap on `button` only asks (`question`, until confirmTime has
  // passed); a second one runs `action`. `holder` shows the asking.
  function askFirst(holder, button, label, question, action) {
    if (holder.classList.contains("confirming")) {
      holder.classList.remove("confirming");
      button.textContent = label;
      action();
      return;
    }
    holder.classList.add("confirming");
    button.textContent = question;
    setTimeout(function () {
      holder.classList.remove("confirming");
      button.textContent = label;
    }, confirmTime);
  }

  function askToDelete(item, button, book) {
    askFirst(item, button, "Delete", "Delete for good?", function () {
      send("deleteBook", book.name);
      books = books.filter(function (other) { return other.name !== book.name; });
      if (detailsOf === book.name) closeDetails();
      render();
    });
  }

  function showDetails(book) {
    detailsOf = book.name;
    say("detailsTitle", book.title || book.name);
    say("detailsAuthor", book.author);
    say("detailsPublisher", "");
    say("detailsAdded", "");
    say("detailsState", "");
    say("detailsRead", "");
    byId("detailsCover").hidden = true;
    byId("details").hidden = false;
    send("queryBook", book.name);
    send("queryBookStatus", book.name);
    send("queryBookNumbers", book.name);
  }

  function closeDetails() {
    detailsOf = null;
    byId("details").hidden = true;
  }

  function bookItem(book) {
    var item = document.createElement("li");
    item.className = "book";
    item.dataset.name = book.name;
    var open = document.createElement("button");
    open.type = "button";
    open.className = "open";
    open.appendChild(coverOf(book));
    var title = document.createElement("span");
    title.className = "title";
    title.textContent = book.title || book.name;
    open.appendChild(title);
    if (book.author) {
      var author = document.createElement("span");
      author.className = "author";
      author.textContent = book.author;
      open.appendChild(author);
    }
    if (Object.prototype.hasOwnProperty.call(progress, book.name)) {
      var read = document.createElement("span");
      read.className = "progress";
      read.textContent = Math.round(progress[book.name] * 100) + "% read";
      open.appendChild(read);
    }
    open.addEventListener("click", function () {
      showNotice("");
      send("openBook", book.name);
    });
    var about = document.createElement("button");
    about.type = "button";
    about.className = "about";
    about.textContent = "Details";
    about.addEventListener("click", function () { showDetails(book); });
    var remove = document.createElement("button");
    remove.type = "button";
    remove.className = "delete";
    remove.textContent = "Delete";
    remove.addEventListener("click", function () { askToDelete(item, remove, book); });
    item.appendChild(open);
    item.appendChild(about);
    item.appendChild(remove);
    return item;
  }

  function render() {
    var list = byId("books");
    list.textContent = "";
    books.forEach(function (book) { list.appendChild(bookItem(book)); });
    byId("empty").hidden = !listed || books.length > 0;
  }

  function setProgress(name, percent) {
    if (typeof name !== "string" || !name || typeof percent !== "number" || !isFinite(percent)) return;
    progress[name] = Math.min(1, Math.max(0, percent));
    render();
  }

  // The list: its count, then the columns names, titles, authors,
  // publishers, information times, added times and covers.
  page.onBookList = function (count, names, titles, authors, publishers, infoTimes, addedTimes, covers) {
    books = [];
    listed = true;
    var n = typeof count === "number" && Array.isArray(names) ? Math.min(count, names.length) : 0;
    for (var i = 0; i < n; ++i) {
      var name = textAt(names, i);
      if (!name) continue;
      books.push({name: name, title: textAt(titles, i), author: textAt(authors, i), cover: textAt(covers, i)});
    }
    render();
  };

  // A book's reading progress, told when its reading screen closes: shown
  // under its title from then on.
  page.answer16 = setProgress;
  // The progress the library keeps for a book, for its details; none for a
  // book not read.
  page.onBookNumbers = function (name, percent) {
    if (typeof name !== "string" || name !== detailsOf) return;
    say("detailsRead", typeof percent === "number" && isFinite(percent)
        ? Math.round(Math.min(1, Math.max(0, percent)) * 100) + "% read" : "Not read yet.");
    setProgress(name, percent);
  };

  // One book, for its details: name, title, author, publisher, information
  // time, added time and its cover.
  page.onBook = function (name, title, author, publisher, infoTime, addedTime, cover) {
    if (typeof name !== "string" || name !== detailsOf) return;
    if (typeof title === "string" && title) say("detailsTitle", title);
    say("detailsAuthor", typeof author === "string" ? author : "");
    say("detailsPublisher", typeof publisher === "string" ? publisher : "");
    say("detailsAdded", typeof addedTime === "string" && addedTime ? "Added " + addedTime.slice(0, 10) : "");
    var image = byId("detailsCover");
    if (typeof cover === "string" && cover) {
      image.src = "data:image/png;base64," + cover;
      image.hidden = false;
    }
  };

  // A book's state: its file is there (2) or not. A book that could not be
  // opened has lost its file.
  page.onBookStatus = function (name, state) {
    if (typeof name === "string" && name === detailsOf)
      say("detailsState", state === 2 ? "Its file is in the library." : "Its file is missing.");
    else if (state !== 2) showNotice("The file of \u201c" + name + "\u201d is missing.");
  };

  page.onWifiStatus = function (connected) {
    var wifi = byId("wifi");
    wifi.dataset.state = connected ? "on" : "off";
    wifi.textContent = connected ? "Wi-Fi: connected" : "Wi-Fi: not connected";
  };

  // A download's progress: the name, the part received (not a number
  // without a declared length) and whether it has ended.
  page.onTransferProgress = function (name, fraction, finished) {
    var shown = typeof name === "string" && name ? "\u201c" + name + "\u201d" : "the book";
    if (finished) say("downloadState", "Downloaded " + shown + ".");
    else if (typeof fraction === "number" && isFinite(fraction) && fraction >= 0)
      say("downloadState", "Downloading " + shown + "\u2026 " + Math.floor(Math.min(1, fraction) * 100) + "%");
    else say("downloadState", "Downloading " + shown + "\u2026");
  };

  // A picture the reader chose, as a PNG in Base64.
  page.onFilePicked = function (picture) {
    var image = byId("picture");
    if (typeof picture !== "string" || !picture) {
      image.hidden = true;
      showNotice("That file is not a picture.");
      return;
    }
    image.src = "data:image/png;base64," + picture;
    image.hidden = false;
  };

  // The downloaded books' size, in MiB.
  page.onServiceNumber = function (megabytes) {
    byId("cacheSize").textContent = typeof megabytes === "number" && isFinite(megabytes)
        ? (Math.round(megabytes * 10) / 10) + " MB" : "an unknown space";
  };

  // The downloaded books are removed.
  page.onServiceValue = function () {
    send("queryBookList");
    send("queryServiceNumber");
  };

  var unavailable = {
    runServiceA: "Adding books over Wi-Fi is not available.",
    runServiceB: "Adding fonts over Wi-Fi is not available.",
    startCapture: "Choosing a picture is not available here.",
    queryServiceNumber: "The downloaded books' size is not known here.",
    queryServiceValue: "Downloaded books cannot be removed here."
  };
  page.onCommandUnavailable = function (command) {
    showNotice(Object.prototype.hasOwnProperty.call(unavailable, command) ? unavailable[command]
                                                                          : "\u201c" + command + "\u201d is not available.");
  };

  // The main menu: opened by its button, closed by a choice, Escape, or a
  // click elsewhere; the keyboard's focus goes to its first item and back.
  function setMenuOpen(open, refocus) {
    var button = byId("main-menu-button");
    var menu = byId("main-menu");
    menu.hidden = !open;
    button.setAttribute("aria-expanded", open ? "true" : "false");
    if (open) menu.querySelector("[role=menuitem]").focus();
    else if (refocus) button.focus();
  }

  page.onCommandError = function (command, message) {
    var why = typeof message === "string" ? message : "";
    if (command === "download") {
      say("downloadState", why ? "The download failed: " + why + "." : "The download failed.");
      return;
    }
    showNotice(why || "\u201c" + command + "\u201d failed.");
  };

  function startDownload(event) {
    event.preventDefault();
    var address = byId("downloadAddress").value.trim();
    if (!isWebAddress(address)) {
      say("downloadState", "Enter a web address that begins with http:// or https://.");
      return;
    }
    say("downloadState", "Downloading\u2026");
    send("download", address);
  }

  function saveSettings(event) {
    event.preventDefault();
    var server = byId("serverAddress").value.trim();
    var upload = byId("uploadAddress").value.trim();
    if ((changedSettings.server && !isWebAddress(server)) || (changedSettings.upload && !isWebAddress(upload))) {
      say("settingsState", "A server address begins with http:// or https://.");
      return;
    }
    if (changedSettings.identity) send("storeIdentity", byId("identity").value.trim());
    if (changedSettings.server) send("storeSetting", "serverAddress", server);
    if (changedSettings.upload) send("storeSetting", "uploadAddress", upload);
    var saved = changedSettings.identity || changedSettings.server || changedSettings.upload;
    changedSettings = {};
    say("settingsState", saved ? "Saved." : "Nothing changed.");
  }


  // The main menu's item `itemId` shows and hides the panel `panelId`;
  // `opened` runs each time it shows.
  function togglePanel(itemId, panelId, opened) {
    byId(itemId).addEventListener("click", function () {
      var panel = byId(panelId);
      setMenuOpen(false, false);
      panel.hidden = !panel.hidden;
      if (!panel.hidden) opened();
    });
  }

  // Runs once, when both the page and the bridge are there.
  function start() {
    if (started || typeof page.send !== "function" || document.readyState === "loading") return;
    started = true;
    send("queryBookList");
    send("queryWifiStatus");
  }

  function ready() {
    byId("transfer").addEventListener("click", function () {
      showNotice("");
      send("runServiceA");
    });
    byId("main-menu-button").addEventListener("click", function (event) {
      event.stopPropagation();
      setMenuOpen(byId("main-menu").hidden, false);
    });
    byId("font-transfer").addEventListener("click", function () {
      setMenuOpen(false, false);
      showNotice("");
      send("runServiceB");
    });
    document.addEventListener("click", function (event) {
      if (!byId("main-menu").hidden && !byId("main-menu").contains(event.target)) setMenuOpen(false, false);
    });
    document.addEventListener("keydown", function (event) {
      if (event.key === "Escape" && !byId("main-menu").hidden) setMenuOpen(false, true);
    });
    togglePanel("downloadOpen", "downloadPanel", function () { byId("downloadAddress").focus(); });
    togglePanel("settingsOpen", "settingsPanel", function () { send("queryServiceNumber"); });
    byId("download").addEventListener("submit", startDownload);
    [["identity", "identity"], ["serverAddress", "server"], ["uploadAddress", "upload"]].forEach(function (field) {
      byId(field[0]).addEventListener("input", function () {
        changedSettings[field[1]] = true;
        say("settingsState", "");
      });
    });
    byId("settingsForm").addEventListener("submit", saveSettings);
    byId("choosePicture").addEventListener("click", function () {
      showNotice("");
      send("startCapture");
    });
    byId("clearCache").addEventListener("click", function () {
      var button = byId("clearCache");
      askFirst(button, button, "Remove downloaded books", "Remove them for good?", function () {
        send("queryServiceValue");
      });
    });
    byId("detailsClose").addEventListener("click", closeDetails);
    document.addEventListener("visibilitychange", function () {
      if (!document.hidden && started) send("queryWifiStatus");
    });
    render();
    start();
  }

  document.addEventListener("lectrabridge", start);
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ready);
  else ready();
})();
