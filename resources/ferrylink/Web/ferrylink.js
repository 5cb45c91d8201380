// The transfer pages' script: lists the reader's files (GET /files), offers
// each for download (/files/NAME) and deletion (a form posting
// _method=delete to /files/NAME), and sends an upload itself, following its
// progress (GET /progress) meanwhile, so that it can say what the reader
// answered: the redirect to "/" for a stored file, or the refusal's status
// with the sentence that says why, shown as it came. A deletion ends in the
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
        document.body.setAttribute("data-listed", String(files.length));
      })
      .catch(function (error) {
        showStatus("The list could not be read: " + error.message, true);
      });
  }

  // Asks for the progress every half second until the returned function is
  // called.
  function followProgress() {
    const box = document.getElementById("progress");
    const bar = document.getElementById("bar");
    const text = document.getElementById("progress-text");
    bar.value = 0;
    text.textContent = "";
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
    const timer = window.setInterval(poll, 500);
    return function () {
      window.clearInterval(timer);
      box.hidden = true;
    };
  }

  // Sends the chosen file. Without fetch the form posts itself, and the
  // browser shows the reader's answer as a page.
  function sendUpload(event) {
    const form = document.getElementById("upload");
    const chosen = document.getElementById("newfile").files;
    if (!chosen || !chosen.length || typeof window.fetch !== "function") return;
    event.preventDefault();
    const sent = chosen[0].name;
    const button = document.getElementById("send");
    button.disabled = true;
    showStatus("", false);
    const stop = followProgress();
    fetch("/files", { method: "POST", body: new FormData(form), credentials: "same-origin", redirect: "manual",
                      cache: "no-store" })
      .then(function (response) {
        // A stored upload is answered by the redirect to "/", not followed.
        if (response.type === "opaqueredirect" || (response.status >= 300 && response.status < 400)) {
          // Stored with two apostrophes in a row as one, composed.
          showStatus(sent.split("''").join("'").normalize("NFC") + " was stored. / 已上传。", false);
          return null;
        }
        return response.text().then(function (text) {
          showStatus(text || sent + " was not stored: the reader answered " + response.status + ". / 未能上传。",
                     true);
        });
      })
      .catch(function () {
        showStatus(sent + " was not stored: the connection ended before the upload did. / " +
                   "未能上传 " + sent + "：连接在上传完成前中断。", true);
      })
      .then(function () {
        stop();
        button.disabled = false;
        form.reset();
        loadList();
      });
  }

  document.addEventListener("DOMContentLoaded", function () {
    document.getElementById("upload").addEventListener("submit", sendUpload);
    loadList();
  });

  // For the pages' tests.
  window.ferrylinkParseText = parseText;
})();
