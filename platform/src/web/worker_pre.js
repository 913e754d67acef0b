// The program's output, in the worker it runs in, goes to the page's console.
Module.print = function(text) { postMessage({output: text}); };
Module.printErr = function(text) { postMessage({error: text}); };
