// The transfer pages' script: lists the reader's files (GET /files), offers
// each for download (/files/NAME) and deletion (a form posting
// _method=delete to /files/NAME), and follows an upload's progress
// (GET /progress) while the upload form posts the file. Every POST ends in a
// redirect to "/", which loads the page again.
//
// The list and progress texts are read by the small parser below, never
// evaluated, and names are put into the page as text only.
"use strict";

(function () {
  // Reads the service's texts: an array of objects or one object, whose
  // values are strings (with the escapes \' \" \\ \/ \b \f \n \r \t \uXXXX)
  // or numbers. Throws on anything else.
  function parseText(text) {
    let at = 0;
    function fail() {
      throw new SyntaxError("unexpected text at " + at);
    }
    function space() {
      while (at < text.length && " \t\r\n".indexOf(text[at]) >= 0) at++;
    }
    function expect(c) {
      space();
      if (text[at] !== c) fail();
      at++;
    }
    function string() {
      expect('"');
      let out = "";
      for (;;) {
        if (at >= text.length) fail();
        const c = text[at++];
        if (c === '"') return out;
        if (c !== "\\") {
          out += c;
          continue;
        }
        const e = text[at++];
        const simple = { "'": "'", '"': '"', "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };
        if (e in simple) {
          out += simple[e];
        } else if (e === "u") {
          const hex = text.substr(at, 4);
          if (!/^[0-9a-fA-F]{4}$/.test(hex)) fail();
          out += String.fromCharCode(parseInt(hex, 16));
          at += 4;
        } else {
          fail();
        }
      }
    }
    function number() {
      space();
      const match = /^-?\d+(\.\d+)?/.exec(text.substr(at));
      if (!match) fail();
      at += match[0].length;
      return Number(match[0]);
    }
    function object() {
      expect("{");
      const result = {};
      space();
      if (text[at] === "}") {
        at++;
        return result;
      }
      for (;;) {
        const key = string();
        expect(":");
        space();
        result[key] = text[at] === '"' ? string() : number();
        space();
        if (text[at] === ",") {
          at++;
          continue;
        }
        expect("}");
        return result;
      }
    }
    function value() {
      space();
      if (text[at] !== "[") return object();
      at++;
      const list = [];
      space();
      if (text[at] === "]") {
        at++;
        return list;
      }
      for (;;) {
        list.push(object());
        space();
        if (text[at] === ",") {
          at++;
          continue;
        }
        expect("]");
        return list;
      }
    }
    const result = value();
    space();
    if (at !== text.length) fail();
    return result;
  }

  function element(name, text, className) {
    const node = document.createElement(name);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  function showStatus(text, error) {
    const status = document.getElementById("status");
    status.textContent = text;
    status.className = error ? "error" : "";
  }

  function fileRow(file) {
    const row = document.createElement("tr");
    const name = element("td", undefined, "name");
    const link = element("a", file.name);
    link.href = "/files/" + encodeURIComponent(file.name);
    link.setAttribute("download", file.name);
    name.appendChild(link);
    row.appendChild(name);
    row.appendChild(element("td", file.size, "size"));
    row.appendChild(element("td", file.modification === "(null)" ? "" : file.modification, "modification"));
    const remove = document.createElement("td");
    const form = element("form", undefined, "delete");
    form.method = "post";
    form.action = "/files/" + encodeURIComponent(file.name);
    const method = document.createElement("input");
    method.type = "hidden";
    method.name = "_method";
    method.value = "delete";
    form.appendChild(method);
    const button = element("button", "Delete / 删除");
    button.type = "submit";
    form.appendChild(button);
    form.addEventListener("submit", function (event) {
      if (!window.confirm("Delete " + file.name + "?")) event.preventDefault();
    });
    remove.appendChild(form);
    row.appendChild(remove);
    return row;
  }

  function loadList() {
    fetch("/files", { cache: "no-store", credentials: "same-origin" })
      .then(function (response) {
        if (!response.ok) throw new Error("the list answered " + response.status);
        return response.text();
      })
      .then(function (text) {
        const files = parseText(text);
        if (!Array.isArray(files)) throw new SyntaxError("the list is not a list");
        const rows = document.getElementById("file-rows");
        rows.replaceChildren();
        for (const file of files) rows.appendChild(fileRow(file));
        document.getElementById("empty").hidden = files.length !== 0;
        reportUpload(files);
        document.body.setAttribute("data-listed", String(files.length));
      })
      .catch(function (error) {
        showStatus("The list could not be read: " + error.message, true);
      });
  }

  // Every upload is answered by the same redirect, stored or not: the page
  // remembers the name it sent and, once the list is back, says whether the
  // reader stored it (two apostrophes in a row are stored as one).
  const kPendingUpload = "ferrylink-upload";

  function reportUpload(files) {
    let sent = null;
    try {
      sent = window.sessionStorage.getItem(kPendingUpload);
      window.sessionStorage.removeItem(kPendingUpload);
    } catch (e) {
      return;
    }
    if (!sent) return;
    const stored = sent.split("''").join("'");
    if (files.some(function (file) { return file.name === stored; })) {
      showStatus(stored + " was stored. / 已上传。", false);
    } else {
      showStatus(sent + " was not stored: the reader takes only the kinds of file this page names. / 未能上传。", true);
    }
  }

  // While the form posts the file, the page stays until the redirect comes
  // back: it asks for the progress every half second meanwhile.
  function followUpload() {
    const chosen = document.getElementById("newfile").files;
    try {
      if (chosen && chosen.length) window.sessionStorage.setItem(kPendingUpload, chosen[0].name);
    } catch (e) {
      // Without session storage the page only does not report the outcome.
    }
    const box = document.getElementById("progress");
    const bar = document.getElementById("bar");
    const text = document.getElementById("progress-text");
    box.hidden = false;
    function poll() {
      fetch("/progress", { cache: "no-store", credentials: "same-origin" })
        .then(function (response) {
          return response.ok ? response.text() : null;
        })
        .then(function (body) {
          if (body === null) return;
          const progress = parseText(body);
          const fraction = Math.max(0, Math.min(1, Number(progress.progress) || 0));
          bar.value = fraction;
          const name = progress.fileName === "(null)" ? "" : progress.fileName;
          const size = progress.size === "(null)" ? "" : " (" + progress.size + ")";
          text.textContent = name + size + " " + Math.round(fraction * 100) + "%";
        })
        .catch(function () {});
    }
    poll();
    window.setInterval(poll, 500);
  }

  document.addEventListener("DOMContentLoaded", function () {
    document.getElementById("upload").addEventListener("submit", followUpload);
    loadList();
  });

  // For the pages' tests.
  window.ferrylinkParseText = parseText;
})();
