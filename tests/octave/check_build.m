function check_build(folder, mfiles, tests)
% Builds every module with mixfilt_build (from MFILES, as in the source tree) into FOLDER,
% made anew, and runs each behaviour test file of the cell TESTS against what it built.
if (exist(folder, 'dir'))
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end
addpath(mfiles);
built = mixfilt_build(folder);
addpath(folder);        % ahead of mfiles, whose help files stand in for the modules
failures = {};
for k = 1:numel(built)
  [~, name] = fileparts(built{k});
  if (!strcmp(which(name), built{k}))
    failures{end+1} = sprintf('%s resolves to %s, not to %s', name, which(name), built{k});
  end
end
for k = 1:numel(tests)
  if (!test(tests{k}, 'quiet', stdout))
    failures{end+1} = sprintf('%s failed on the modules in %s', tests{k}, folder);
  end
end
if (!isempty(failures))
  error('check_build:failed', '%s', strjoin(failures, "\n"));
end
printf('%d modules built by mixfilt_build into %s passed %d test files\n', numel(built), folder, numel(tests));
end
