// The library page: lists the books of the library with their covers,
// opens one ("openBook"), deletes one ("deleteBook", after a second tap),
// shows whether the device is on Wi-Fi and opens the books transfer screen
// ("runServiceA") or, from the main menu at the bar's end, the fonts
// transfer screen ("runServiceB"). It talks to the application only through
// lectra.send, which the application's bridge script adds to the page, and
// gets its answers as calls of the functions on the same lectra object.
// Every text from the application goes into the page as text, never as
// markup.
(function () {
  "use strict";
  var page = window.lectra || (window.lectra = {});
  var books = [];
  // Each book's reading progress (0 to 1) by name, as its reading screen
  // reported it when it closed.
  var progress = {};
  var listed = false;
  var started = false;
  var confirmTime = 4000;

  function byId(id) { return document.getElementById(id); }

  function send(command, argument) {
    if (typeof page.send === "function") page.send(command, argument === undefined ? "" : argument);
  }

  function textAt(column, i) {
    var value = Array.isArray(column) ? column[i] : null;
    return typeof value === "string" ? value : "";
  }

  function showNotice(text) {
    var notice = byId("notice");
    notice.textContent = text;
    notice.hidden = !text;
  }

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

  function askToDelete(item, button, book) {
    if (item.classList.contains("confirming")) {
      send("deleteBook", book.name);
      books = books.filter(function (other) { return other.name !== book.name; });
      render();
      return;
    }
    item.classList.add("confirming");
    button.textContent = "Delete for good?";
    setTimeout(function () {
      item.classList.remove("confirming");
      button.textContent = "Delete";
    }, confirmTime);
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
    var remove = document.createElement("button");
    remove.type = "button";
    remove.className = "delete";
    remove.textContent = "Delete";
    remove.addEventListener("click", function () { askToDelete(item, remove, book); });
    item.appendChild(open);
    item.appendChild(remove);
    return item;
  }

  function render() {
    var list = byId("books");
    list.textContent = "";
    books.forEach(function (book) { list.appendChild(bookItem(book)); });
    byId("empty").hidden = !listed || books.length > 0;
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
  page.answer16 = function (name, percent) {
    if (typeof name !== "string" || !name || typeof percent !== "number" || !isFinite(percent)) return;
    progress[name] = Math.min(1, Math.max(0, percent));
    render();
  };

  // A book that could not be opened: its file is gone.
  page.onBookStatus = function (name, state) {
    if (state !== 2) showNotice("The file of \u201c" + name + "\u201d is missing.");
  };

  page.onWifiStatus = function (connected) {
    var wifi = byId("wifi");
    wifi.dataset.state = connected ? "on" : "off";
    wifi.textContent = connected ? "Wi-Fi: connected" : "Wi-Fi: not connected";
  };

  page.onCommandUnavailable = function (command) {
    var what = {runServiceA: "Adding books over Wi-Fi", runServiceB: "Adding fonts over Wi-Fi"}[command];
    showNotice(what ? what + " is not available." : "\u201c" + command + "\u201d is not available.");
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
    showNotice(message || "\u201c" + command + "\u201d failed.");
  };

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
