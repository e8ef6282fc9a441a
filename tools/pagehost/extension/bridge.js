// The page side of the plugin bridge, run in every document before its scripts. `host` is the
// web process extension: create(type, names, values) gives an instance id (0 when refused),
// scriptable(id) its plugin object, destroy(id) ends it. `plugin.plugins` describes the
// modules; `plugin.handle` is the hidden name that unwraps plugin objects, which an element
// lacks.
// Returns the trampolines through which plugins call page functions.
(function (host, plugin) {
  'use strict';
  const types = new Set(plugin.plugins.flatMap((p) => p.mimeTypes.map((m) => m.type)));
  const instances = new WeakMap();  // element -> {id, object}: its instance, 0 when refused
  // What the bridge uses is taken now, before the page's scripts can replace it.
  const getAttribute = Element.prototype.getAttribute;
  const {apply, construct, get, set} = Reflect;
  const isConnected = Object.getOwnPropertyDescriptor(Node.prototype, 'isConnected').get;

  function pluginType(element) {
    if (!(element instanceof HTMLEmbedElement || element instanceof HTMLObjectElement)) return null;
    let type;
    try {
      type = getAttribute.call(element, 'type');
    } catch (e) {
      return null;  // a prototype, not an element
    }
    if (type === null) return null;
    type = type.toLowerCase();
    return types.has(type) ? type : null;
  }

  function start(element, type) {
    const names = [];
    const values = [];
    for (const attribute of element.attributes) {
      names.push(attribute.name);
      values.push(attribute.value);
    }
    const id = host.create(type, names, values);
    const entry = {id, object: id ? host.scriptable(id) : null};
    instances.set(element, entry);
    return entry;
  }

  // Instances are created in document order: earlier elements that have none get theirs first.
  function instanceOf(element) {
    const known = instances.get(element);
    if (known !== undefined) return known;
    const type = pluginType(element);
    if (type === null || !isConnected.call(element)) return null;
    for (const other of document.querySelectorAll('embed, object')) {
      if (other === element) break;
      const otherType = pluginType(other);
      if (otherType !== null && !instances.has(other)) start(other, otherType);
    }
    return start(element, type);
  }

  function scriptable(element) {
    const entry = instanceOf(element);
    return entry === null ? null : entry.object;
  }

  // Names the DOM has keep their meaning; any other name on an element of a library type goes
  // to its plugin object.
  const face = {
    get(target, name, receiver) {
      if (typeof name === 'symbol' || name === plugin.handle || name in target ||
          pluginType(receiver) === null) {
        return get(target, name, receiver);
      }
      const object = scriptable(receiver);
      return object === null ? undefined : object[name];
    },
    set(target, name, value, receiver) {
      if (typeof name !== 'symbol' && !(name in target) && pluginType(receiver) !== null) {
        const object = scriptable(receiver);
        if (object !== null && name in object) {
          object[name] = value;
          return true;
        }
      }
      return set(target, name, value, receiver);
    },
  };
  for (const kind of [HTMLEmbedElement, HTMLObjectElement]) {
    const above = Object.getPrototypeOf(kind.prototype);
    Object.setPrototypeOf(kind.prototype, new Proxy(above, face));
  }

  function each(node, visit) {
    if (!(node instanceof Element)) return;
    if (node instanceof HTMLEmbedElement || node instanceof HTMLObjectElement) visit(node);
    for (const inner of node.querySelectorAll('embed, object')) visit(inner);
  }

  let styled = false;
  function hideFallbacks() {
    if (styled || document.documentElement === null) return;
    styled = true;
    const style = document.createElement('style');
    style.textContent = [...types].map((t) => `object[type="${t}" i] > * { display: none; }`).join('\n');
    document.documentElement.appendChild(style);
  }

  // Elements get their instances as they enter the document and lose them as they leave.
  new MutationObserver((records) => {
    hideFallbacks();
    for (const record of records) {
      for (const node of record.removedNodes) {
        each(node, (element) => {
          const entry = instances.get(element);
          if (entry !== undefined && !isConnected.call(element)) {
            instances.delete(element);
            if (entry.id) host.destroy(entry.id);
          }
        });
      }
      for (const node of record.addedNodes) {
        each(node, (element) => {
          if (isConnected.call(element)) instanceOf(element);
        });
      }
    }
  }).observe(document, {childList: true, subtree: true});

  // navigator.plugins and navigator.mimeTypes list the modules and their types.
  const mimeList = {};
  const mimeEntries = [];
  const pluginEntries = plugin.plugins.map((module) => {
    const entry = {name: module.name, description: module.name, filename: module.filename};
    const own = module.mimeTypes.map((m) => Object.freeze({
      type: m.type, suffixes: m.suffixes, description: m.description, enabledPlugin: entry,
    }));
    own.forEach((m, i) => { entry[i] = m; });
    entry.length = own.length;
    entry.item = (i) => own[i] || null;
    entry.namedItem = (t) => own.find((m) => m.type === String(t).toLowerCase()) || null;
    for (const m of own) {
      if (!(m.type in mimeList)) {
        mimeList[m.type] = m;
        mimeEntries.push(m);
      }
    }
    return Object.freeze(entry);
  });
  function arrayLike(entries, byName, key) {
    const list = {length: entries.length, item: (i) => entries[i] || null,
                  namedItem: (n) => entries.find((e) => e[key] === n) || null};
    entries.forEach((e, i) => { list[i] = e; });
    Object.assign(list, byName);
    return Object.freeze(list);
  }
  const pluginList = arrayLike(pluginEntries, {}, 'name');
  Object.defineProperty(navigator, 'plugins', {value: pluginList, configurable: true});
  Object.defineProperty(navigator, 'mimeTypes',
                        {value: arrayLike(mimeEntries, mimeList, 'type'), configurable: true});

  // A page function the plugin calls: an exception reaches the page's error handlers as an
  // uncaught one, with its own file and line, and the plugin's call fails.
  function report(error) {
    const isError = error instanceof Error;
    window.dispatchEvent(new ErrorEvent('error', {
      message: isError ? error.name + ': ' + error.message : String(error),
      filename: isError && error.sourceURL ? error.sourceURL : '',
      lineno: isError && error.line ? error.line : 0,
      colno: isError && error.column ? error.column : 0,
      error,
      cancelable: true,
    }));
  }
  return Object.freeze({
    call(f, self, args) {
      try {
        return [true, apply(f, self, args)];
      } catch (error) {
        report(error);
        return [false];
      }
    },
    invoke(object, name, args) {
      try {
        return [true, apply(object[name], object, args)];
      } catch (error) {
        report(error);
        return [false];
      }
    },
    construct(f, args) {
      try {
        return [true, construct(f, args)];
      } catch (error) {
        report(error);
        return [false];
      }
    },
  });
})
