// The report dialog.
'use strict';

Object.assign(Page, {
    showReport: function(title, text) {
        var dialog = document.createElement('dialog');
        dialog.className = 'report';
        dialog.setAttribute('role', 'alertdialog');
        var bar = dialog.appendChild(document.createElement('div'));
        bar.className = 'caption';
        bar.id = 'report-title';
        bar.appendChild(document.createElement('span')).textContent = title;
        dialog.setAttribute('aria-labelledby', bar.id);
        var body = dialog.appendChild(document.createElement('div'));
        body.className = 'body';
        var icon = body.appendChild(document.createElement('div'));
        icon.className = 'stop-icon';
        icon.setAttribute('role', 'img');
        icon.setAttribute('aria-label', 'Error');
        var message = body.appendChild(document.createElement('p'));
        message.id = 'report-text';
        message.textContent = text;
        dialog.setAttribute('aria-describedby', message.id);
        var ok = dialog.appendChild(document.createElement('button'));
        ok.className = 'button';
        ok.type = 'button';
        ok.textContent = 'OK';
        var before = document.activeElement;
        var closed = false;
        var close = function() {
            if (closed) return;
            closed = true;
            if (dialog.open) dialog.close();
            dialog.remove();
            if (before && before.isConnected) before.focus();
            Page.operate('ReportClosed', {});
        };
        ok.addEventListener('click', close);
        dialog.addEventListener('cancel', function(event) { event.preventDefault(); close(); });
        document.body.appendChild(dialog);
        dialog.showModal();
        ok.focus();
    },
});
