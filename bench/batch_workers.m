function batch_workers(moduledir)
% Throughput of a batch of images through each filter, serially and with one worker per
% core (octave-parallel's parcellfun), in images a second, and the speed-up. A worker sends
% each result back through a pipe; workers that keep the image and send back one number
% (its sum) show what the filtering alone gains. The modules are named, not held as
% handles (Octave 7 crashes at exit once a closure over a handle to a compiled function has
% gone to the workers).
pkg load parallel
addpath(moduledir);
count = 64;
side = 512;
rand('state', 1);
images = cell(1, count);
for k = 1:count
  images{k} = rand(side);
end
workers = nproc();
filters = {'latfilt', [2 1; -1 2]; 'latfiltS', [2 0; 0 2]; 'dilfilt', [2 0; 0 2]};
printf('batch of %d images of %d x %d, images a second (best of 3 runs) and speed-up over serial\n', ...
       count, side, side);
printf('%-8s %-7s %9s %20s %20s\n', 'filter', 'taps', 'serial', ...
       sprintf('%d workers, images', workers), sprintf('%d workers, sums', workers));
for taps = [5 31]
  H = rand(taps);
  for f = 1:rows(filters)
    [name, L] = filters{f, :};
    image = @(x) feval(name, x, H, L);
    total = @(x) sum(feval(name, x, H, L)(:));
    [serial, parimages, parsums] = deal(inf);
    for r = 1:3
      t = tic; s = cellfun(image, images, 'UniformOutput', false); serial = min(serial, toc(t));
      t = tic; p = parcellfun(workers, image, images, 'UniformOutput', false); parimages = min(parimages, toc(t));
      t = tic; q = parcellfun(workers, total, images); parsums = min(parsums, toc(t));
    end
    if (!isequal(s, p) || !isequal(cellfun(@(y) sum(y(:)), s), q))
      error('batch_workers: %s gives other results in the workers', name);
    end
    printf('%-8s %2d x %-2d %9.1f %13.1f (%4.2f) %13.1f (%4.2f)\n', name, taps, taps, count / serial, ...
           count / parimages, serial / parimages, count / parsums, serial / parsums);
  end
end
end
