// The page's behaviour: every answer comes from the C++ library through
// the module's exports (glue.cpp), as one JSON text per call; the script
// only reads the controls and draws what it is given.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  let lib = null;

  // Passes `text` to `fn(pointer, byteLength)` in the module's memory, and
  // parses the JSON it answers. The buffer is the module's own malloc, not
  // its stack, since a pasted list can be megabytes long.
  function call(fn, text, ...before) {
    const size = lib.lengthBytesUTF8(text);
    const pointer = lib._malloc(size + 1);
    try {
      lib.stringToUTF8(text, pointer, size + 1);
      return JSON.parse(lib.UTF8ToString(fn(...before, pointer, size)));
    } finally {
      lib._free(pointer);
    }
  }

  // A refusal's position counts bytes of UTF-8 from 1; the page counts
  // UTF-16 units from 0. One past the end is the text's length.
  function charIndexOfByte(text, position) {
    let bytes = 0;
    let index = 0;
    for (const ch of text) {
      const size = encoder.encode(ch).length;
      if (bytes + size >= position) {
        return index;
      }
      bytes += size;
      index += ch.length;
    }
    return text.length;
  }

  // The message as the command line words it, and the value with the
  // refused character marked (a blank mark past the end for a text that
  // stops too soon).
  function showRefusal(box, input, text, refusal) {
    if (!refusal) {
      box.hidden = true;
      input.removeAttribute("aria-invalid");
      return;
    }
    const at = refusal.at > 0 ? ` (at ${refusal.at})` : "";
    box.querySelector(".message").textContent = refusal.error + at;
    const code = box.querySelector(".marked code");
    code.textContent = "";
    const marked = box.querySelector(".marked");
    marked.hidden = refusal.at === 0;
    if (refusal.at > 0) {
      const index = charIndexOfByte(text, refusal.at);
      const ch = String.fromCodePoint(text.codePointAt(index) ?? 0x20);
      const mark = document.createElement("mark");
      mark.textContent = index < text.length ? ch : " ";
      if (index >= text.length) {
        mark.className = "end";
      }
      code.append(text.slice(0, index), mark, text.slice(index + (index < text.length ? ch.length : 0)));
    }
    box.hidden = false;
    input.setAttribute("aria-invalid", "true");
  }

  // Copies a text, and says so to a screen reader. The clipboard API needs
  // a secure context, which a file is in Chromium but not everywhere.
  function copy(text, what) {
    const said = () => {
      $("announce").textContent = `Copied ${what}.`;
    };
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(text).then(said, () => fallbackCopy(text) && said());
    } else if (fallbackCopy(text)) {
      said();
    }
  }

  function fallbackCopy(text) {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.className = "offscreen";
    document.body.append(area);
    area.select();
    let done = false;
    try {
      done = document.execCommand("copy");
    } catch (e) {
      done = false;
    }
    area.remove();
    document.activeElement.blur();
    return done;
  }

  function copyButton(label, text) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "copy";
    button.textContent = "Copy";
    button.setAttribute("aria-label", `Copy ${label}`);
    button.addEventListener("click", () => copy(text, label));
    return button;
  }

  // The fragment holds the input as typed; '/' and ':' stay readable.
  function fragmentOf(text) {
    return encodeURIComponent(text).replace(/%2F/g, "/").replace(/%3A/g, ":");
  }

  function inputOfFragment(hash) {
    const raw = hash.replace(/^#/, "");
    try {
      return decodeURIComponent(raw);
    } catch (e) {
      return raw;
    }
  }

  // ---- The address: every field of show, the bits and the split.

  let shown = null; // the fields of the value shown, by key

  function updateShow() {
    const input = $("input");
    const text = input.value;
    const link = $("link");
    link.href = "#" + fragmentOf(text);
    if (location.hash !== link.hash) {
      history.replaceState(null, "", link.hash || location.pathname);
    }
    const tbody = $("fields").tBodies[0];
    const answer = text.trim() === "" ? null : call(lib._ipconv_show, text);
    showRefusal($("input-error"), input, text, answer && answer.error !== undefined ? answer : null);
    if (!answer || answer.error !== undefined) {
      $("fields").hidden = true;
      $("network").hidden = true;
      tbody.textContent = "";
      shown = null;
      return;
    }
    shown = {};
    const rows = [];
    for (const [label, key, value] of answer.fields) {
      if (key) {
        shown[key] = value;
      }
      if (!label) {
        continue; // a member of show's JSON alone, as on the command line
      }
      const row = document.createElement("tr");
      if (key) {
        row.dataset.key = key;
      }
      row.dataset.label = label;
      const th = document.createElement("th");
      th.scope = "row";
      th.textContent = label;
      const td = document.createElement("td");
      const code = document.createElement("code");
      code.textContent = value;
      td.append(code);
      const tdCopy = document.createElement("td");
      tdCopy.append(copyButton(label, value));
      row.append(th, td, tdCopy);
      rows.push(row);
    }
    tbody.replaceChildren(...rows);
    $("fields").hidden = false;
    updateNetwork();
  }

  function updateNetwork() {
    const section = $("network");
    if (!shown || shown.prefix_length === undefined) {
      section.hidden = true;
      return;
    }
    section.hidden = false;
    const length = Number(shown.prefix_length);
    const bits = shown.binary;
    const width = bits.length;
    const groupSize = width === 32 ? 8 : 16;
    const view = $("bits");
    view.textContent = "";
    for (let start = 0; start < width; start += groupSize) {
      const group = document.createElement("span");
      group.className = "group";
      const cut = Math.min(Math.max(length - start, 0), groupSize);
      if (cut > 0) {
        const net = document.createElement("span");
        net.className = "net";
        net.textContent = bits.slice(start, start + cut);
        group.append(net);
      }
      // The bar stands where the network ends, within a group or after it.
      if (length > start && length <= start + groupSize && length < width) {
        const bar = document.createElement("span");
        bar.className = "bar";
        bar.textContent = "|";
        group.append(bar);
      }
      if (cut < groupSize) {
        const host = document.createElement("span");
        host.className = "host";
        host.textContent = bits.slice(start + cut, start + groupSize);
        group.append(host);
      }
      view.append(group);
    }
    $("bits-summary").textContent = `${length} network bits, then ${width - length} host bits.`;
    const value = $("split-value");
    value.max = $("split-mode").value === "length" ? String(width) : "";
    updateSplit();
  }

  const kSplitRows = 256;

  function updateSplit() {
    const tbody = $("split-table").tBodies[0];
    const summary = $("split-summary");
    tbody.textContent = "";
    if (!shown || shown.prefix_length === undefined) {
      return;
    }
    const prefixLength = Number(shown.prefix_length);
    const width = shown.binary.length;
    const raw = $("split-value").value.trim();
    const number = /^[0-9]+$/.test(raw) ? Number(raw) : NaN;
    let length = number;
    if ($("split-mode").value === "parts") {
      // The fewest equal subnets that make at least that many parts.
      length = number >= 1 ? prefixLength + Math.ceil(Math.log2(number) - 1e-9) : NaN;
    }
    if (!(length >= prefixLength && length <= width)) {
      summary.textContent =
        $("split-mode").value === "parts"
          ? `A /${prefixLength} splits into 1 to 2^${width - prefixLength} parts.`
          : `The subnets' length must be ${prefixLength} to ${width}.`;
      return;
    }
    const answer = call(lib._ipconv_split, $("input").value, length, kSplitRows);
    if (answer.error !== undefined) {
      summary.textContent = answer.error;
      return;
    }
    const some = answer.rows.length < Number(answer.count) || answer.count.length > 15;
    summary.textContent =
      `${answer.count} subnet${answer.count === "1" ? "" : "s"} of /${length}` +
      (some ? `; the first ${answer.rows.length} shown.` : ".");
    const rows = answer.rows.map((cells) => {
      const row = document.createElement("tr");
      cells.forEach((cell, i) => {
        const td = document.createElement(i === 0 ? "th" : "td");
        if (i === 0) {
          td.scope = "row";
        }
        td.textContent = cell;
        row.append(td);
      });
      return row;
    });
    tbody.replaceChildren(...rows);
  }

  // ---- One conversion of the table.

  function fillConversions() {
    const select = $("conversion");
    for (const [index, [number, command, description]] of lib.conversions.entries()) {
      const option = document.createElement("option");
      option.value = String(index);
      option.textContent = `${number > 0 ? number + ". " : ""}${command}: ${description}`;
      select.append(option);
    }
  }

  function updateConvert() {
    const input = $("convert-input");
    const text = input.value;
    const result = $("convert-result");
    if (text.trim() === "") {
      result.textContent = "";
      showRefusal($("convert-error"), input, text, null);
      return;
    }
    const answer = call(lib._ipconv_convert, text, Number($("conversion").value));
    const refused = answer.error !== undefined;
    showRefusal($("convert-error"), input, text, refused ? answer : null);
    result.textContent = refused ? "" : answer.text;
  }

  // ---- The list box.

  function runList() {
    const started = performance.now();
    const answer = call(lib._ipconv_list, $("list").value, Number($("list-operation").value));
    const errors = $("list-errors");
    errors.textContent = "";
    if (answer.error !== undefined) {
      $("list-summary").textContent = answer.error;
      return;
    }
    $("list-result").value = answer.text;
    for (const [line, value, message, at] of answer.errors) {
      const item = document.createElement("li");
      item.textContent = `line ${line}: '${value}': ${message}${at > 0 ? ` (at ${at})` : ""}`;
      errors.append(item);
    }
    const lines = answer.text === "" ? 0 : answer.text.split("\n").length - 1;
    let summary = `${lines} prefix${lines === 1 ? "" : "es"}`;
    if (answer.refused > 0) {
      summary += `; ${answer.refused} line${answer.refused === 1 ? "" : "s"} refused`;
      if (answer.refused > answer.errors.length) {
        summary += `, the first ${answer.errors.length} listed`;
      }
    }
    $("list-summary").textContent = summary + ".";
    $("list").dataset.ms = String(performance.now() - started);
  }

  // ---- Start.

  function start(module) {
    lib = module;
    lib.conversions = JSON.parse(lib.UTF8ToString(lib._ipconv_conversions()));
    fillConversions();
    const input = $("input");
    input.addEventListener("input", updateShow);
    window.addEventListener("hashchange", () => {
      const text = inputOfFragment(location.hash);
      if (text !== input.value) {
        input.value = text;
        updateShow();
      }
    });
    $("copy-link").addEventListener("click", () => copy($("link").href, "the link"));
    $("split-mode").addEventListener("change", updateNetwork);
    $("split-value").addEventListener("input", updateSplit);
    $("conversion").addEventListener("change", updateConvert);
    $("convert-input").addEventListener("input", updateConvert);
    $("copy-convert").addEventListener("click", () =>
      copy($("convert-result").textContent, "the result"),
    );
    $("list-run").addEventListener("click", runList);
    $("list").addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        runList();
      }
    });
    $("copy-list").addEventListener("click", () => copy($("list-result").value, "the list"));
    input.value = location.hash ? inputOfFragment(location.hash) : "";
    updateShow();
    document.documentElement.dataset.ready = String(performance.now());
  }

  createIpconv().then(start);
})();
