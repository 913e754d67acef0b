// The elements that show the controls: made for each kind, and written from
// the properties that came, each only when it changed.
'use strict';

Object.assign(Page, {
    // A picture as a PNG address, made once per distinct picture.
    pictureAddress: function(width, height, rgba) {
        var canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        var context = canvas.getContext('2d');
        context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
        return canvas.toDataURL('image/png');
    },

    make: function(id, kind) {
        var node, inner, container;
        var Kind = Page.shared.ElementKind;
        switch (kind) {
            case Kind.Form:  // form: a frame with its caption bar around the client area
                node = document.createElement('section');
                node.className = 'form';
                node.hidden = true;
                // The window's caption is the page's heading.
                var bar = document.createElement('h1');
                bar.className = 'caption';
                bar.id = 'caption-' + id;
                var title = document.createElement('span');
                bar.appendChild(title);
                node.appendChild(bar);
                node.setAttribute('aria-labelledby', bar.id);
                container = document.createElement('div');
                container.className = 'client';
                node.appendChild(container);
                inner = container;
                node.captionNode = title;
                document.getElementById('screen').appendChild(node);
                break;
            case Kind.GroupBox:  // group box: a framed area with its caption over the frame
                node = document.createElement('div');
                node.className = 'group';
                node.setAttribute('role', 'group');
                node.appendChild(document.createElement('div')).className = 'frame';
                node.captionNode = node.appendChild(document.createElement('span'));
                node.captionNode.className = 'legend';
                // The group is named by its caption: read once, as the group's name.
                node.captionNode.setAttribute('aria-hidden', 'true');
                inner = container = node;
                break;
            case Kind.TrackBar:  // trackbar: the page's range input over a row of tick marks
                node = document.createElement('div');
                node.className = 'trackbar';
                node.ticks = node.appendChild(document.createElement('div'));
                node.ticks.className = 'ticks';
                node.ticks.setAttribute('aria-hidden', 'true');  // drawn marks, nothing to read
                inner = node.appendChild(document.createElement('input'));
                inner.type = 'range';
                Page.trackBarInput(inner, id);
                break;
            case Kind.Image:
                node = inner = document.createElement('img');
                node.className = 'image';
                node.draggable = false;
                node.alt = '';
                break;
            case Kind.Label:
                node = inner = document.createElement('div');
                node.className = 'label';
                break;
            case Kind.CheckBox:  // check box: the whole bounds are its caption, which toggles it
                // Not a label element: a reader would read that as one more
                // object named as the box.
                node = document.createElement('div');
                node.className = 'checkbox';
                node.addEventListener('click', function(event) {
                    if (event.target !== inner) inner.click();
                });
                inner = node.appendChild(document.createElement('input'));
                inner.type = 'checkbox';
                node.captionNode = node.appendChild(document.createElement('span'));
                node.captionNode.setAttribute('aria-hidden', 'true');  // the box's name already
                inner.addEventListener('change', function() {
                    Page.operate('Toggled', {element: id, checked: inner.checked ? 1 : 0});
                });
                break;
            case Kind.Button:
                node = inner = document.createElement('button');
                node.className = 'button';
                node.type = 'button';
                node.captionNode = node;
                node.addEventListener('click', function() {
                    Page.afterHeldKeys(function() { Page.operate('Clicked', {element: id}); });
                });
                break;
        }
        // A control is of no size until it has bounds, as on the platform.
        if (kind !== Kind.Form) node.style.width = node.style.height = '0px';
        Page.elements[id] = {kind: kind, node: node, inner: inner, container: container};
        inner.varnoltId = id;
        node.varnoltId = id;
        if (kind === Kind.TrackBar || kind === Kind.CheckBox || kind === Kind.Button) inner.tabIndex = -1;  // Tab is the layer's to move
    },

    apply: function(element, properties) {
        var node = element.node, inner = element.inner;
        var Kind = Page.shared.ElementKind, Property = Page.shared.PageProperty;
        var shown = element.shown || (element.shown = {});
        for (var property in properties) {
            var value = properties[property];
            // What changed and changed back within a frame is not written again.
            var key = JSON.stringify(value);
            if (shown[property] === key) continue;
            shown[property] = key;
            switch (Number(property)) {
                case Property.Bounds:
                    // A form's place is the page's; its size is that of the whole window.
                    // A group box is put at its place in the flow (page.css).
                    if (element.kind === Kind.GroupBox) {
                        node.style.marginLeft = value.left + 'px';
                        node.style.marginTop = value.top + 'px';
                    } else if (element.kind !== Kind.Form) {
                        node.style.left = value.left + 'px';
                        node.style.top = value.top + 'px';
                    }
                    node.style.width = value.width + 'px';
                    node.style.height = value.height + 'px';
                    Page.layoutChanged = true;
                    break;
                case Property.Visible:
                    // A lamp that goes on and off is only painted anew, not laid out.
                    if (element.kind === Kind.Image) node.style.visibility = value.visible ? '' : 'hidden';
                    else {
                        node.hidden = !value.visible;
                        Page.layoutChanged = true;
                    }
                    break;
                case Property.Text:
                    // A readout keeps its text node: a screen reader reading it
                    // sees the same object with new text, not one put in its place.
                    if (element.kind === Kind.Label) Page.setText(node, value.text);
                    else if (node.captionNode) node.captionNode.textContent = value.text;
                    if (element.kind === Kind.Form) document.title = value.text;
                    break;
                case Property.AccessibleName:
                    element.name = value.name;
                    Page.showName(element);
                    break;
                case Property.Place:
                    // The first image of a lamp place stands for it: "on" while an
                    // image over it shows; the others and an empty place are left out.
                    element.place = value.place;
                    if (value.place === 'over' || value.place === 'empty') node.setAttribute('aria-hidden', 'true');
                    else node.removeAttribute('aria-hidden');
                    Page.showName(element);
                    break;
                case Property.NamesControl:
                    // Read as the name of the control it stands above, not apart.
                    if (value.control) node.setAttribute('aria-hidden', 'true');
                    else node.removeAttribute('aria-hidden');
                    break;
                case Property.Picture: node.src = value.picture < 0 ? '' : Page.pictures[value.picture]; break;
                case Property.Checked: inner.checked = !!value.checked; break;
                case Property.Range:
                    // New bounds clamp the input's value: it is given the
                    // layer's position again, which comes after them.
                    inner.min = value.min;
                    inner.max = value.max;
                    if (element.position !== undefined) inner.value = element.position;
                    // The page shows track bars across only, as the window has them.
                    inner.classList.toggle('nothumb', !value.thumb);
                    Page.drawTicks(node, value);
                    break;
                case Property.Position:
                    element.position = value.position;
                    inner.value = value.position;
                    // Chromium announces a value that script set only through its text.
                    inner.setAttribute('aria-valuetext', value.position);
                    break;
                case Property.Font: element.container.style.font = value.font; break;
                case Property.Color: element.container.style.backgroundColor = value.color; break;
            }
        }
    },

    // Once a control's bounds, visibility or parent changed, or a control
    // went: each client area scrolls where its controls reach beyond it, and
    // only there.
    layoutChanged: false,
    scrollWhereNeeded: function() {
        Page.layoutChanged = false;
        document.querySelectorAll('.client').forEach(function(client) {
            client.classList.remove('scrolls');
            client.classList.toggle('scrolls',
                client.scrollWidth > client.clientWidth || client.scrollHeight > client.clientHeight);
        });
    },

    // A lamp place is named with its state after a comma ("Fläktar 1, on"). A
    // screen reader on a page speaks a changed description of the object its
    // reading cursor rests on, and keeps quiet on a changed name: the lamps
    // change at every step of a running timer, unasked.
    showName: function(element) {
        var inner = element.inner, name = element.name;
        var Kind = Page.shared.ElementKind;
        if (name && element.kind === Kind.Image && (element.place === 'on' || element.place === 'off'))
            name += ', ' + element.place;
        if (name) inner.setAttribute('aria-label', name);
        else inner.removeAttribute('aria-label');
        // An image without a name is decoration; one with a name has no empty alt to contradict it.
        if (element.kind === Kind.Image) {
            if (name) inner.removeAttribute('alt');
            else inner.alt = '';
        }
    },

    setText: function(node, text) {
        var only = node.firstChild;
        if (only && only === node.lastChild && only.nodeType === Node.TEXT_NODE && text) only.data = text;
        else node.textContent = text;
    },

    // A tick at Min, Max and every Frequency between, as the platform draws them.
    drawTicks: function(node, range) {
        var key = [range.min, range.max, range.frequency, range.ticks].join();
        if (node.ticks.key === key) return;
        node.ticks.key = key;
        node.ticks.textContent = '';
        var Place = Page.shared.TickPlace;
        var places = {};
        places[Place.NoTicks] = 'none';
        places[Place.TicksBelow] = 'bottom';
        places[Place.TicksAbove] = 'top';
        places[Place.TicksBoth] = 'both';
        node.ticks.className = 'ticks ' + places[range.ticks];
        if (range.ticks === Place.NoTicks || range.max <= range.min) return;
        var step = Math.max(1, range.frequency);
        for (var value = range.min; value <= range.max; value += step) Page.addTick(node.ticks, range, value);
        if ((range.max - range.min) % step) Page.addTick(node.ticks, range, range.max);
    },
    addTick: function(ticks, range, value) {
        var tick = ticks.appendChild(document.createElement('i'));
        tick.style.left = 'calc(var(--thumb-width) / 2 + (100% - var(--thumb-width)) * ' +
                          (value - range.min) / (range.max - range.min) + ')';
    },
});
